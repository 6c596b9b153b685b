#include "core/registration_flow.h"

#include "core/age_check.h"
#include "core/local_clock.h"
#include "core/login_completion.h"
#include "protocol/service_protocol.h"
#include "services/services.h"

RegistrationFlow::RegistrationFlow(Services &services, LoginCompletion *completion,
                                   std::function<bool()> isOpen, QObject *parent)
    : AuthFlow(std::move(isOpen), parent)
    , _services(services)
    , _completion(completion) {}

bool RegistrationFlow::_validateAge(const QString &birthDate) {
    std::optional<QString> refusal = AgeCheck::refusal(birthDate, LocalClock::today());
    const bool oldEnough = !refusal;
    _setState([&] { _dateError = std::move(refusal); });
    return oldEnough;
}

QCoro::Task<> RegistrationFlow::submitForm(RegistrationForm form) {
    if (!_validateAge(form.birthDate))
        co_return;
    // Last name and handle may stay empty.
    if (form.identifier.isEmpty() || form.firstName.isEmpty() || form.securityKey.isEmpty()) {
        _showError(QStringLiteral("ЗАПОЛНИТЕ ВСЕ ПОЛЯ СИСТЕМЫ"));
        co_return;
    }
    _beginRequest();
    const QPointer<RegistrationFlow> self(this);
    const OrderedJsonFields fields{
        {protocol::field::login, identifierAsSent(form.identifier)},
        {protocol::field::password, form.securityKey},
        {protocol::field::firstName, form.firstName.trimmed()},
        {protocol::field::lastName, form.lastName.trimmed()},
        {protocol::field::birthDate, form.birthDate},
        {protocol::field::telegram, form.telegram.trimmed()},
    };
    const ApiResult result = co_await _services.api.registerUser(fields);
    if (!self || !isOpen())
        co_return;
    const QJsonValue uri = result.data.toObject().value(protocol::field::totpUri);
    if (!result.success) {
        _endRequestWithError(failureText(result, QStringLiteral("ОШИБКА РЕГИСТРАЦИИ")));
    } else if (!result.data.isObject() || !(uri.isString() || uri.isNull() || uri.isUndefined())) {
        _endRequestWithError(QStringLiteral("СЕРВЕР НЕ ОТВЕЧАЕТ"));
    } else {
        _endRequest([&] { _totpUri = uri.toString(); });
        emit registered();
    }
}

QCoro::Task<> RegistrationFlow::verifyCode(QString identifier, QString code) {
    if (code.size() < oneTimeCodeLength)
        co_return;
    _beginRequest();
    const QPointer<RegistrationFlow> self(this);
    const QPointer<LoginCompletion> completion = _completion;
    // Taken before the wait: a log-in that succeeds after the flow has gone still stores its token.
    SecureStorage &storage = _services.storage;
    const ApiResult result =
        co_await _services.api.verifyRegister(identifierAsSent(identifier), code.trimmed());
    const bool usable = result.success && result.data.isObject();
    if (usable)
        LoginCompletion::finish(storage, completion, result.data.toObject(),
                                LoginCompletion::Welcome::registration);
    if (!self || !isOpen())
        co_return;
    if (!result.success)
        _endRequestWithError(failureText(result, QStringLiteral("ОТКАЗ")));
    else if (!usable)
        _endRequestWithError(QStringLiteral("ОШИБКА СИНХРОНИЗАЦИИ"));
    else
        _endRequest();
}
