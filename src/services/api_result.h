#pragma once

#include <QJsonValue>
#include <QString>

#include "services/json_text.h"

// The outcome of every service call. Exactly one of data (on success) and error (otherwise)
// is meaningful; error is never null.
struct ApiResult {
    bool success = false;
    QJsonValue data;
    QJsonValue error;
    // The order in which the service sent the keys of data, or of error.
    JsonKeyOrder keyOrder;
    // The reply itself, so that a caller can read more of a refusal than its error: the HTTP
    // status (0 when no reply came) and the whole body as decoded JSON (undefined when it could
    // not be decoded or was not read).
    int status = 0;
    QJsonValue body = QJsonValue::Undefined;

    static ApiResult ok(const QJsonValue &data, JsonKeyOrder keyOrder = {}) {
        return {true, data, {}, std::move(keyOrder)};
    }
    static ApiResult failure(const QJsonValue &error, JsonKeyOrder keyOrder = {}) {
        return {false, {}, error, std::move(keyOrder)};
    }
    // This result with the reply it was made of.
    ApiResult withReply(int replyStatus, const QJsonValue &replyBody) && {
        status = replyStatus;
        body = replyBody;
        return std::move(*this);
    }

    // The text form of the result as a map, e.g. "{success: false, error: SERVER_ERROR}", with
    // any token hidden.
    QString toMapText() const;
};

// The text form of any JSON value: strings unquoted, maps as "{k: v}", lists as "[a, b]". The
// value of every "token" key is written as "***". A map lists its keys in `order`, taken for the
// value at `pointer`; keys it does not name follow, sorted.
QString jsonToMapText(const QJsonValue &value, const JsonKeyOrder &order = {},
                      const QString &pointer = {});
