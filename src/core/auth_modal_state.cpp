#include "core/auth_modal_state.h"

#include "core/detached_task.h"
#include "protocol/service_protocol.h"
#include "services/api_result.h"
#include "services/secure_storage.h"

QString identifierAsSent(const QString &typed) {
    return typed.trimmed().toLower();
}

// isOpen() calls this function without testing it, so an empty one would throw
// std::bad_function_call.
AuthModalState::AuthModalState(AuthStep firstStep, std::function<bool()> isOpen, QObject *parent)
    : QObject(parent)
    , _isOpen(std::move(isOpen))
    , _currentStep(firstStep) {}

void AuthModalState::toggleMode() {
    _setState([this] {
        // Any step other than loginCreds leads back to it, so toggling on login2FA or registerQR
        // also returns to the first log-in step.
        _currentStep =
            _currentStep == AuthStep::loginCreds ? AuthStep::registerInfo : AuthStep::loginCreds;
        _errorMessage.reset();
        _unstoredLogin.reset();
    });
}

void AuthModalState::showError(QString message) {
    _setState([&] { _errorMessage = std::move(message); });
}

void AuthModalState::setDateError(std::optional<QString> refusal) {
    _setState([&] { _dateError = std::move(refusal); });
}

void AuthModalState::beginRequest() {
    _setState([this] {
        _isLoading = true;
        _errorMessage.reset();
    });
}

void AuthModalState::endRequest() {
    _setState([this] { _isLoading = false; });
}

void AuthModalState::endRequestWithError(QString message) {
    _setState([&] {
        _errorMessage = std::move(message);
        _isLoading = false;
    });
}

void AuthModalState::endRequestAt(AuthStep step) {
    _setState([&] {
        _currentStep = step;
        _isLoading = false;
    });
}

void AuthModalState::endRequestAtEnrolment(QString totpUri) {
    _setState([&] {
        _totpUri = std::move(totpUri);
        _currentStep = AuthStep::registerQR;
        _isLoading = false;
    });
}

QString AuthModalState::failureText(const ApiResult &result, const QString &fallback) {
    if (result.error.isNull() || result.error.isUndefined())
        return fallback;
    return jsonToMapText(result.error, result.keyOrder).toUpper();
}

void AuthModalState::finishLogin(QPointer<AuthModalState> state, QJsonObject profile,
                                 Welcome welcome) {
    runDetached(_finalizeLogin(std::move(state), std::move(profile), welcome));
}

QCoro::Task<> AuthModalState::_finalizeLogin(QPointer<AuthModalState> state, QJsonObject profile,
                                             Welcome welcome) {
    const QJsonValue token = profile.value(protocol::field::token);
    if (token.isString()) {
        try {
            co_await SecureStorage::saveToken(token.toString());
        } catch (const SecureStorageError &) {
            // Without a stored token the next start would not know the operator. The error line
            // says so and the profile is kept: the operator may try the store again, or go on for
            // this run only.
            if (state && state->isOpen())
                state->_setState([&] {
                    state->_unstoredLogin = UnstoredLogin{profile, welcome};
                    state->_errorMessage = QStringLiteral("ХРАНИЛИЩЕ КЛЮЧЕЙ НЕДОСТУПНО");
                });
            co_return;
        }
    } else if (!token.isNull() && !token.isUndefined()) {
        co_return;
    }
    if (state && state->isOpen())
        state->_enterConsole(profile, welcome);
}

void AuthModalState::_enterConsole(const QJsonObject &profile, Welcome welcome) {
    const std::optional<ConsoleProfile> console = consoleProfileFrom(profile, NameForm::upperCased);
    if (!console) {
        // The console cannot be built without the operator's identifier.
        _setState([this] {
            // When called from continueWithoutStoring(), `profile` refers into the entry destroyed
            // here, so it must not be read after this reset.
            _unstoredLogin.reset();
            _errorMessage = QStringLiteral("ПРОФИЛЬ ОПЕРАТОРА НЕПОЛОН");
        });
        return;
    }
    emit loginCompleted(*console, welcome);
}

QCoro::Task<> AuthModalState::retryTokenStore() {
    if (!_unstoredLogin || _isLoading)
        co_return;
    // Copied before beginRequest(), whose signal may run code that drops the entry, as
    // toggleMode() does.
    const UnstoredLogin login = *_unstoredLogin;
    beginRequest();
    QPointer<AuthModalState> self(this);
    co_await _finalizeLogin(self, login.profile, login.welcome);
    // Ends the busy state alone, so an error line written by a failed retry stays visible.
    if (self && self->isOpen())
        endRequest();
}

void AuthModalState::continueWithoutStoring() {
    if (_unstoredLogin && !_isLoading && isOpen())
        _enterConsole(_unstoredLogin->profile, Welcome::none);
}
