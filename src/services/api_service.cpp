/*
 * Turns each service call into an HTTP exchange and its reply into an ApiResult. The POST calls
 * tidy their input and go through post(), which adds the optional bearer token and the deadline;
 * the update query is a GET with its own decoding. Failures to get a reply come back as results
 * too, so callers have one type to examine.
 */
#include "services/api_service.h"

#include <QRegularExpression>
#include <QUrl>

#include "protocol/service_protocol.h"
#include "services/http_exchange.h"
#include "services/reply_decoding.h"

QString ApiService::builtInBaseUrl() {
    return QStringLiteral(DROVIK_BASE_URL);
}

ApiService::ApiService(QString baseUrl)
    : _baseUrl(std::move(baseUrl)) {}

// The base address should end without a slash: "login" is joined to it as "/login".
QUrl ApiService::_endpointUrl(const QString &path) const {
    return QUrl(_baseUrl + QLatin1Char('/') + path);
}

// Parameters are taken by value because the coroutine may outlive its caller's arguments while it
// waits for the reply.
QCoro::Task<ApiResult> ApiService::post(QString endpoint, OrderedJsonFields body,
                                        QString bearerToken) const {
    // A token that is not one visible ASCII word could end the header and add others.
    static const QRegularExpression headerSafe(QStringLiteral("^[\\x21-\\x7e]*$"));
    // An empty token matches as well, since most calls carry none. A refused token ends the call
    // before anything is sent.
    if (!headerSafe.match(bearerToken).hasMatch())
        co_return ApiResult::failure(networkFailurePrefix +
                                     QStringLiteral("the token cannot travel in a header"));
    const QByteArray authorization = bearerToken.isEmpty()
                                         ? QByteArray()
                                         : QByteArrayLiteral("Bearer ") + bearerToken.toLatin1();
    const HttpOutcome outcome =
        co_await exchangeJson(HttpMethod::post, _endpointUrl(endpoint), orderedJsonText(body),
                              requestDeadline, authorization);
    if (!outcome.reply)
        co_return ApiResult::failure(networkFailurePrefix + outcome.failure);
    // Any reply gets this far, whatever its HTTP status; the decoder is given the status along
    // with the body.
    co_return postResultFromReply(outcome.reply->status, outcome.reply->contentType,
                                  outcome.reply->body);
}

QCoro::Task<ApiResult> ApiService::autoLogin(QString token) const {
    return post(protocol::endpoint::autoLogin, {{protocol::field::token, token}});
}

QCoro::Task<ApiResult> ApiService::login(QString identifier, QString securityKey,
                                         std::optional<QString> totpCode) const {
    // Without a code the field is still sent, as JSON null. A code given as " 123456 " is sent as
    // "123456".
    const QJsonValue code =
        totpCode ? QJsonValue(totpCode->trimmed()) : QJsonValue(QJsonValue::Null);
    // The identifier is trimmed and lowercased, " Admin " becoming "admin", while the security key
    // goes unchanged because its spaces and case may be significant.
    return post(protocol::endpoint::login,
                {{protocol::field::login, identifier.trimmed().toLower()},
                 {protocol::field::password, securityKey},
                 {protocol::field::totpCode, code}});
}

QCoro::Task<ApiResult> ApiService::registerUser(OrderedJsonFields fields) const {
    return post(protocol::endpoint::registration, std::move(fields));
}

// Normalises the identifier just as login() does, so that both calls name the same account.
QCoro::Task<ApiResult> ApiService::verifyRegister(QString identifier, QString code) const {
    return post(protocol::endpoint::verifyRegistration,
                {{protocol::field::login, identifier.trimmed().toLower()},
                 {protocol::field::code, code.trimmed()}});
}

// The token travels in the authorization header here, unlike in autoLogin(), which sends it in the
// body.
QCoro::Task<ApiResult> ApiService::acceptLegal(QString username, QString token) const {
    return post(protocol::endpoint::acceptLegal, {{protocol::field::username, username}},
                std::move(token));
}

QCoro::Task<ApiResult> ApiService::checkUpdate() const {
    // The path already begins with "/", so it is appended to the base as it stands.
    const HttpOutcome outcome = co_await exchangeJson(
        HttpMethod::get, QUrl(_baseUrl + protocol::endpoint::checkUpdate), {}, requestDeadline);
    // The failure text is passed on bare, without the prefix that post() puts before it.
    if (!outcome.reply)
        co_return ApiResult::failure(outcome.failure);
    co_return updateResultFromReply(outcome.reply->status, outcome.reply->contentType,
                                    outcome.reply->body);
}
