// Any status, Content-Type and body through the reply decoding. An input is
// "<status> <content type>\n<body>"; without a line break it is a body sent as 200 JSON.

#include <QByteArray>
#include <QJsonObject>
#include <cstddef>
#include <cstdint>

#include "fuzz_check.h"
#include "services/reply_decoding.h"

namespace {

struct FuzzedReply {
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
};

// For example "404 text/plain\nhi" gives status 404, type "text/plain" and body "hi". Only the
// first line break splits, so the body may hold more of them.
FuzzedReply replyFrom(const QByteArray &input) {
    const qsizetype lineEnd = input.indexOf('\n');
    if (lineEnd < 0)
        return {200, "application/json", input};
    const QByteArray head = input.left(lineEnd);
    const qsizetype space = head.indexOf(' ');
    // A head without a space is all status and leaves the type empty. Text that is not a number
    // becomes status 0, so "abc\n{}" is still a usable input.
    return {head.left(space < 0 ? head.size() : space).toInt(),
            space < 0 ? QByteArray() : head.mid(space + 1), input.mid(lineEnd + 1)};
}

// Well formed: "data" on success, otherwise an "error" that is never absent or null; and a
// text form that says which.
void checkWellFormed(const ApiResult &result) {
    // Null passes as data but not as an error; only undefined data fails.
    if (result.success)
        FUZZ_CHECK(!result.data.isUndefined());
    else
        FUZZ_CHECK(!result.error.isNull() && !result.error.isUndefined());
    const QString text = result.toMapText();
    FUZZ_CHECK(text.startsWith(result.success ? QStringLiteral("{success: true, data: ")
                                              : QStringLiteral("{success: false, error: ")));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // The bytes are wrapped without a copy, so the reply must not be used after this call returns.
    const FuzzedReply reply =
        replyFrom(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    const DecodedBody decoded = decodeJsonBody(reply.contentType, reply.body);
    // Exactly one of the two is present: a decoded value or a failure text.
    FUZZ_CHECK(decoded.json.has_value() == decoded.failure.isEmpty());

    const ApiResult posted = postResultFromReply(reply.status, reply.contentType, reply.body);
    checkWellFormed(posted);
    FUZZ_CHECK(posted.status == reply.status);
    // The decoded body is kept whatever the status, and is undefined when decoding failed.
    FUZZ_CHECK(posted.body == decoded.json.value_or(QJsonValue::Undefined));
    FUZZ_CHECK(posted.success == (reply.status == 200 && decoded.json.has_value()));
    // An undecodable body or a non-object gives an error with the network prefix. Otherwise the
    // service's own error passes through unchanged: 400 with {"error":"x"} gives "x". An object
    // whose error is absent or null only has to be well formed.
    if (posted.success)
        FUZZ_CHECK(posted.data == *decoded.json);
    else if (!decoded.json || reply.status == 200 || !decoded.json->isObject())
        FUZZ_CHECK(posted.error.toString().startsWith(networkFailurePrefix));
    else if (const QJsonValue own = decoded.json->toObject().value(QStringLiteral("error"));
             !own.isNull() && !own.isUndefined())
        FUZZ_CHECK(posted.error == own);

    const ApiResult update = updateResultFromReply(reply.status, reply.contentType, reply.body);
    checkWellFormed(update);
    FUZZ_CHECK(update.success == (reply.status == 200 && decoded.json.has_value()));
    FUZZ_CHECK(update.status == reply.status);
    // Unlike the posted result, this one keeps a body only on success.
    FUZZ_CHECK(update.body == (update.success ? update.data : QJsonValue(QJsonValue::Undefined)));
    // The service's own error is not passed on here: 500 with {"error":"x"} still gives
    // SERVER_ERROR.
    if (reply.status != 200)
        FUZZ_CHECK(update.error == QJsonValue(QStringLiteral("SERVER_ERROR")));
    return 0;
}
