#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <optional>

#include "services/api_result.h"
#include "services/json_text.h"

struct DecodedBody {
    std::optional<QJsonValue> json; // absent when the body could not be decoded
    QString failure;
    JsonKeyOrder keyOrder = {}; // as the body gives the keys
};

// Decodes a reply body as text in the charset its Content-Type names (UTF-8 by default), then as
// JSON. Any scalar or container counts as JSON.
DecodedBody decodeJsonBody(const QByteArray &contentType, const QByteArray &body);

// The result of a POST endpoint from the reply's status, Content-Type and body.
ApiResult postResultFromReply(int status, const QByteArray &contentType, const QByteArray &body);
// The result of the version query from the reply's status, Content-Type and body.
ApiResult updateResultFromReply(int status, const QByteArray &contentType, const QByteArray &body);

inline const QString networkFailurePrefix = QStringLiteral("СЕТЕВОЙ СБОЙ: ");
