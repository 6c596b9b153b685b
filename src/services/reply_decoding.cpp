#include "services/reply_decoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

#include "protocol/service_protocol.h"

namespace {

// Parameter names match in any letter case and a quoted value loses its quotes: `text/html;
// Charset="UTF-8"` gives UTF-8. The first charset parameter wins.
QByteArray charsetOf(const QByteArray &contentType) {
    for (const QByteArray &parameter : contentType.split(';')) {
        const QByteArray trimmed = parameter.trimmed();
        if (trimmed.toLower().startsWith("charset=")) {
            QByteArray name = trimmed.mid(8).trimmed();
            if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"'))
                name = name.mid(1, name.size() - 2);
            return name;
        }
    }
    return "utf-8";
}

const QString serverErrorText = QStringLiteral("ОШИБКА СЕРВЕРА");

ApiResult postResultFromBody(int status, const DecodedBody &decoded) {
    if (!decoded.json)
        return ApiResult::failure(networkFailurePrefix + decoded.failure);
    if (status == 200)
        return ApiResult::ok(*decoded.json, decoded.keyOrder);
    if (!decoded.json->isObject())
        return ApiResult::failure(networkFailurePrefix +
                                  QStringLiteral("error reply is not a JSON object"));
    const QJsonValue error = decoded.json->toObject().value(protocol::field::error);
    if (error.isNull() || error.isUndefined())
        return ApiResult::failure(serverErrorText);
    return ApiResult::failure(
        error, jsonKeyOrderBelow(decoded.keyOrder, jsonPointerChild({}, protocol::field::error)));
}

} // namespace

DecodedBody decodeJsonBody(const QByteArray &contentType, const QByteArray &body) {
    const QByteArray charset = charsetOf(contentType);
    QStringDecoder decoder(charset.constData(), QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        return {std::nullopt,
                QStringLiteral("unsupported charset: ") + QString::fromLatin1(charset)};
    const QString text = decoder.decode(body);
    if (decoder.hasError())
        return {std::nullopt,
                QStringLiteral("reply body is not valid ") + QString::fromLatin1(charset)};

    // Wrapping in brackets lets the document parser accept a bare scalar as well.
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + QByteArray("]"), &error);
    if (error.error != QJsonParseError::NoError)
        return {std::nullopt, QStringLiteral("invalid JSON: ") + error.errorString()};
    const QJsonArray wrapped = document.array();
    if (wrapped.isEmpty())
        return {std::nullopt, QStringLiteral("invalid JSON: no value")};
    if (wrapped.size() > 1)
        return {std::nullopt, QStringLiteral("invalid JSON: more than one value")};
    return {wrapped.first(), {}, jsonKeyOrder(text)};
}

ApiResult postResultFromReply(int status, const QByteArray &contentType, const QByteArray &body) {
    const DecodedBody decoded = decodeJsonBody(contentType, body);
    return postResultFromBody(status, decoded)
        .withReply(status, decoded.json.value_or(QJsonValue::Undefined));
}

ApiResult updateResultFromReply(int status, const QByteArray &contentType, const QByteArray &body) {
    if (status != 200)
        return ApiResult::failure(QStringLiteral("SERVER_ERROR"))
            .withReply(status, QJsonValue::Undefined);
    const DecodedBody decoded = decodeJsonBody(contentType, body);
    if (!decoded.json)
        return ApiResult::failure(decoded.failure).withReply(status, QJsonValue::Undefined);
    return ApiResult::ok(*decoded.json, decoded.keyOrder).withReply(status, *decoded.json);
}
