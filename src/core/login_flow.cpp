#include "core/login_flow.h"

#include <QPointer>

#include "core/auth_modal_state.h"
#include "protocol/service_protocol.h"
#include "services/api_service.h"

LoginFlow::LoginFlow(AuthModalState *state)
    : QObject(state)
    , _state(state) {}

QCoro::Task<> LoginFlow::submitCredentials(QString identifier, QString securityKey) {
    if (identifier.isEmpty() || securityKey.isEmpty()) {
        _state->showError(QStringLiteral("КЛЮЧИ ДОСТУПА НЕ ВВЕДЕНЫ"));
        co_return;
    }
    _state->beginRequest();
    const QPointer<LoginFlow> self(this);
    const QPointer<AuthModalState> state(_state);
    const ApiResult result = co_await ApiService::login(identifierAsSent(identifier), securityKey);
    if (result.success && result.data.isObject())
        AuthModalState::finishLogin(state, result.data.toObject());
    if (!self)
        co_return;
    _applyCredentialsAnswer(result);
    emit answered();
}

QCoro::Task<> LoginFlow::submitCode(QString identifier, QString securityKey, QString code) {
    if (code.size() < oneTimeCodeLength)
        co_return;
    _state->beginRequest();
    const QPointer<LoginFlow> self(this);
    const QPointer<AuthModalState> state(_state);
    const ApiResult result =
        co_await ApiService::login(identifierAsSent(identifier), securityKey, code.trimmed());
    if (result.success && result.data.isObject())
        AuthModalState::finishLogin(state, result.data.toObject());
    if (!self)
        co_return;
    _applyCodeAnswer(result);
    emit answered();
}

void LoginFlow::_applyCredentialsAnswer(const ApiResult &result) {
    if (!_state->isOpen())
        return;
    if (!result.success && result.error == QJsonValue(protocol::refusal::codeRequired))
        _state->endRequestAt(AuthStep::login2FA);
    else if (!result.success)
        _state->endRequestWithError(AuthModalState::failureText(result, QStringLiteral("ОТКАЗ")));
    else if (!result.data.isObject())
        _state->endRequestWithError(QStringLiteral("КРИТИЧЕСКАЯ ОШИБКА СЕТИ"));
    else
        _state->endRequest();
}

void LoginFlow::_applyCodeAnswer(const ApiResult &result) {
    if (!_state->isOpen())
        return;
    if (!result.success)
        _state->endRequestWithError(
            AuthModalState::failureText(result, QStringLiteral("КОД НЕВЕРЕН")));
    else if (!result.data.isObject())
        _state->endRequestWithError(QStringLiteral("ПОТЕРЯ СВЯЗИ"));
    else
        _state->endRequest();
}
