/*
 * Parses a request body and hands out its text fields. Reads do not stop at an error: the caller
 * fetches all it needs, then checks ok() once and answers with error().
 */
#include "json_fields.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include "service_texts.h"

std::optional<JsonFields> JsonFields::parse(const QByteArray &body) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return JsonFields(document.object());
}

// An empty string is returned on an error too, so the value means nothing until ok() has been
// checked.
QString JsonFields::text(const QString &key) {
    const QJsonValue value = _object.value(key);
    if (value.isUndefined() || value.isNull()) {
        fail(texts::missingField.arg(key));
        return {};
    }
    if (!value.isString()) {
        fail(texts::notText.arg(key));
        return {};
    }
    return value.toString();
}

std::optional<QString> JsonFields::optionalText(const QString &key) {
    const QJsonValue value = _object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString()) {
        fail(texts::notText.arg(key));
        return std::nullopt;
    }
    return value.toString();
}

// Later errors are dropped, so the client hears about the first field at fault.
void JsonFields::fail(const QString &error) {
    if (_error.isEmpty())
        _error = error;
}
