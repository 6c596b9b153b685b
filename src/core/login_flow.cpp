#include "core/login_flow.h"

#include "core/login_completion.h"
#include "protocol/service_protocol.h"
#include "services/services.h"

LoginFlow::LoginFlow(Services &services, LoginCompletion *completion, std::function<bool()> isOpen,
                     QObject *parent)
    : AuthFlow(std::move(isOpen), parent)
    , _services(services)
    , _completion(completion) {}

QCoro::Task<> LoginFlow::submitCredentials(QString identifier, QString securityKey) {
    if (identifier.isEmpty() || securityKey.isEmpty()) {
        _showError(QStringLiteral("КЛЮЧИ ДОСТУПА НЕ ВВЕДЕНЫ"));
        co_return;
    }
    co_await _logIn(std::move(identifier), std::move(securityKey), std::nullopt,
                    &LoginFlow::_applyCredentialsAnswer);
}

QCoro::Task<> LoginFlow::submitCode(QString identifier, QString securityKey, QString code) {
    if (code.size() < oneTimeCodeLength)
        co_return;
    co_await _logIn(std::move(identifier), std::move(securityKey), code.trimmed(),
                    &LoginFlow::_applyCodeAnswer);
}

QCoro::Task<> LoginFlow::_logIn(QString identifier, QString securityKey,
                                std::optional<QString> code, AnswerApplier apply) {
    _beginRequest();
    const QPointer<LoginFlow> self(this);
    const QPointer<LoginCompletion> completion = _completion;
    // Taken before the wait: a log-in that succeeds after the flow has gone still stores its token.
    SecureStorage &storage = _services.storage;
    const ApiResult result =
        co_await _services.api.login(identifierAsSent(identifier), securityKey, std::move(code));
    if (result.success && result.data.isObject())
        LoginCompletion::finish(storage, completion, result.data.toObject());
    if (!self)
        co_return;
    (this->*apply)(result);
    emit answered();
}

void LoginFlow::_applyCredentialsAnswer(const ApiResult &result) {
    if (!isOpen())
        return;
    if (!result.success && result.error == QJsonValue(protocol::refusal::codeRequired)) {
        _endRequest();
        emit codeDemanded();
    } else if (!result.success) {
        _endRequestWithError(failureText(result, QStringLiteral("ОТКАЗ")));
    } else if (!result.data.isObject()) {
        _endRequestWithError(QStringLiteral("КРИТИЧЕСКАЯ ОШИБКА СЕТИ"));
    } else {
        _endRequest();
    }
}

void LoginFlow::_applyCodeAnswer(const ApiResult &result) {
    if (!isOpen())
        return;
    if (!result.success)
        _endRequestWithError(failureText(result, QStringLiteral("КОД НЕВЕРЕН")));
    else if (!result.data.isObject())
        _endRequestWithError(QStringLiteral("ПОТЕРЯ СВЯЗИ"));
    else
        _endRequest();
}
