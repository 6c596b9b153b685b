#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

// Reads the fields of a request body, remembering the first thing wrong with it as the text
// that the service answers 400 with.
class JsonFields {
public:
    // nullopt unless the body is a JSON object.
    static std::optional<JsonFields> parse(const QByteArray &body);

    // A text field that must be present.
    QString text(const QString &key);
    // A text field that may be absent or null; nullopt then.
    std::optional<QString> optionalText(const QString &key);

    bool ok() const { return _error.isEmpty(); }
    QString error() const { return _error; }

private:
    explicit JsonFields(QJsonObject object)
        : _object(std::move(object)) {}
    void fail(const QString &error);

    QJsonObject _object;
    QString _error;
};
