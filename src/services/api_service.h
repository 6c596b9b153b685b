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

    static QCoro::Task<ApiResult> post(QString endpoint, OrderedJsonFields body);
    static QCoro::Task<ApiResult> autoLogin(QString token);
    static QCoro::Task<ApiResult> login(QString identifier, QString securityKey,
                                        std::optional<QString> totpCode = std::nullopt);
    static QCoro::Task<ApiResult> registerUser(OrderedJsonFields fields);
    static QCoro::Task<ApiResult> verifyRegister(QString identifier, QString code);
    static QCoro::Task<ApiResult> acceptLegal(QString username);
    static QCoro::Task<ApiResult> checkUpdate();
};
