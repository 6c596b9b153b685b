#pragma once

#include <QCoroTask>
#include <QJsonValue>
#include <QString>
#include <chrono>
#include <optional>

#include "services/api_result.h"
#include "services/json_text.h"

// The only client of the remote service. Stateless: every call opens its own connection, waits
// at most five seconds in total and turns whatever happens into an ApiResult; nothing throws.
class ApiService {
public:
    static constexpr std::chrono::milliseconds requestDeadline{5000};

    static QString baseUrl();
    // Tests point the client at a local fake service.
    static void setBaseUrl(const QString &url);

    // `bearerToken`, when not empty, goes along as "Authorization: Bearer" and the token.
    static QCoro::Task<ApiResult> post(QString endpoint, OrderedJsonFields body,
                                       QString bearerToken = {});
    static QCoro::Task<ApiResult> autoLogin(QString token);
    static QCoro::Task<ApiResult> login(QString identifier, QString securityKey,
                                        std::optional<QString> totpCode = std::nullopt);
    static QCoro::Task<ApiResult> registerUser(OrderedJsonFields fields);
    static QCoro::Task<ApiResult> verifyRegister(QString identifier, QString code);
    // The one request that carries a credential beside its body: the operator's log-in token
    // proves who signs, so that nobody signs for an operator named at will (the body stays as
    // it was, for a service that reads only the body).
    static QCoro::Task<ApiResult> acceptLegal(QString username, QString token);
    static QCoro::Task<ApiResult> checkUpdate();
};
