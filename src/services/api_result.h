#pragma once

#include <QJsonValue>
#include <QString>

// The outcome of every service call. Exactly one of data (on success) and error (otherwise)
// is meaningful; error is never null.
struct ApiResult {
    bool success = false;
    QJsonValue data;
    QJsonValue error;

    static ApiResult ok(const QJsonValue &data) { return {true, data, {}}; }
    static ApiResult failure(const QJsonValue &error) { return {false, {}, error}; }

    // The text form of the result as a map, e.g. "{success: false, error: SERVER_ERROR}", with
    // any token hidden.
    QString toMapText() const;
};

// The text form of any JSON value: strings unquoted, maps as "{k: v}", lists as "[a, b]". The
// value of every "token" key is written as "***".
QString jsonToMapText(const QJsonValue &value);
