#pragma once

#include <QCoroTask>
#include <QJsonValue>
#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>

#include "services/api_result.h"
#include "services/json_text.h"

// The only client of the remote service, at one base URL. It keeps nothing between calls: every
// call opens its own connection, waits at most five seconds in total and turns whatever happens
// into an ApiResult; nothing throws. A call reads the base URL before its first wait, so one
// still under way when the client goes finishes all the same.
class ApiService {
public:
    static constexpr std::chrono::milliseconds requestDeadline{5000};

    // The service this build was configured for.
    static QString builtInBaseUrl();

    // `baseUrl`: an origin, without a path or a trailing slash.
    explicit ApiService(QString baseUrl);
    ApiService(const ApiService &) = delete;
    ApiService &operator=(const ApiService &) = delete;

    QString baseUrl() const { return _baseUrl; }

    // `bearerToken`, when not empty, goes along as "Authorization: Bearer" and the token.
    QCoro::Task<ApiResult> post(QString endpoint, OrderedJsonFields body,
                                QString bearerToken = {}) const;
    QCoro::Task<ApiResult> autoLogin(QString token) const;
    QCoro::Task<ApiResult> login(QString identifier, QString securityKey,
                                 std::optional<QString> totpCode = std::nullopt) const;
    QCoro::Task<ApiResult> registerUser(OrderedJsonFields fields) const;
    QCoro::Task<ApiResult> verifyRegister(QString identifier, QString code) const;
    // The one request that carries a credential beside its body: the operator's log-in token
    // proves who signs, so that nobody signs for an operator named at will (the body stays as
    // it was, for a service that reads only the body).
    QCoro::Task<ApiResult> acceptLegal(QString username, QString token) const;
    QCoro::Task<ApiResult> checkUpdate() const;

private:
    QUrl _endpointUrl(const QString &path) const;

    const QString _baseUrl;
};
