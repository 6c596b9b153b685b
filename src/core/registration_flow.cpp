#include "core/registration_flow.h"

#include <QPointer>

#include "core/age_check.h"
#include "core/auth_modal_state.h"
#include "core/local_clock.h"
#include "protocol/service_protocol.h"
#include "services/api_service.h"

RegistrationFlow::RegistrationFlow(AuthModalState *state)
    : QObject(state)
    , _state(state) {}

bool RegistrationFlow::_validateAge(const QString &birthDate) {
    std::optional<QString> refusal = AgeCheck::refusal(birthDate, LocalClock::today());
    const bool oldEnough = !refusal;
    _state->setDateError(std::move(refusal));
    return oldEnough;
}

QCoro::Task<> RegistrationFlow::submitForm(RegistrationForm form) {
    if (!_validateAge(form.birthDate))
        co_return;
    // Last name and handle may stay empty.
    if (form.identifier.isEmpty() || form.firstName.isEmpty() || form.securityKey.isEmpty()) {
        _state->showError(QStringLiteral("ЗАПОЛНИТЕ ВСЕ ПОЛЯ СИСТЕМЫ"));
        co_return;
    }
    _state->beginRequest();
    const QPointer<RegistrationFlow> self(this);
    const OrderedJsonFields fields{
        {protocol::field::login, identifierAsSent(form.identifier)},
        {protocol::field::password, form.securityKey},
        {protocol::field::firstName, form.firstName.trimmed()},
        {protocol::field::lastName, form.lastName.trimmed()},
        {protocol::field::birthDate, form.birthDate},
        {protocol::field::telegram, form.telegram.trimmed()},
    };
    const ApiResult result = co_await ApiService::registerUser(fields);
    if (!self || !_state->isOpen())
        co_return;
    const QJsonValue uri = result.data.toObject().value(protocol::field::totpUri);
    if (!result.success)
        _state->endRequestWithError(
            AuthModalState::failureText(result, QStringLiteral("ОШИБКА РЕГИСТРАЦИИ")));
    else if (!result.data.isObject() || !(uri.isString() || uri.isNull() || uri.isUndefined()))
        _state->endRequestWithError(QStringLiteral("СЕРВЕР НЕ ОТВЕЧАЕТ"));
    else
        _state->endRequestAtEnrolment(uri.toString());
}

QCoro::Task<> RegistrationFlow::verifyCode(QString identifier, QString code) {
    if (code.size() < oneTimeCodeLength)
        co_return;
    _state->beginRequest();
    const QPointer<RegistrationFlow> self(this);
    const QPointer<AuthModalState> state(_state);
    const ApiResult result =
        co_await ApiService::verifyRegister(identifierAsSent(identifier), code.trimmed());
    const bool usable = result.success && result.data.isObject();
    if (usable)
        AuthModalState::finishLogin(state, result.data.toObject(),
                                    AuthModalState::Welcome::registration);
    if (!self || !_state->isOpen())
        co_return;
    if (!result.success)
        _state->endRequestWithError(AuthModalState::failureText(result, QStringLiteral("ОТКАЗ")));
    else if (!usable)
        _state->endRequestWithError(QStringLiteral("ОШИБКА СИНХРОНИЗАЦИИ"));
    else
        _state->endRequest();
}
