// The common end of every successful log-in: the token stored, then the console; and the ways on
// when the store refuses the token.
#include "auth/auth_modal.h"

#include "kit/hacker_input.h"
#include "services/operator_profile.h"
#include "services/secure_storage.h"

using namespace std::chrono_literals;

QCoro::Task<> AuthModal::_finalizeLogin(QPointer<AuthModal> dialog, QJsonObject profile,
                                        Welcome welcome) {
    const QJsonValue token = profile.value(QStringLiteral("token"));
    if (token.isString()) {
        try {
            co_await SecureStorage::saveToken(token.toString());
        } catch (const SecureStorageError &) {
            // Without a stored token the next start would not know the operator. The dialog says
            // so and keeps the profile: the operator may try the store again, or go on for this
            // run only.
            if (dialog && dialog->_isOpen())
                dialog->_setState([&] {
                    dialog->_unstoredLogin = UnstoredLogin{profile, welcome};
                    dialog->_errorMessage = QStringLiteral("ХРАНИЛИЩЕ КЛЮЧЕЙ НЕДОСТУПНО");
                });
            co_return;
        }
    } else if (!token.isNull() && !token.isUndefined()) {
        co_return;
    }
    if (dialog && dialog->_isOpen())
        dialog->_enterConsole(profile, welcome);
}

void AuthModal::_enterConsole(const QJsonObject &profile, Welcome welcome) {
    const std::optional<ConsoleProfile> console = consoleProfileFrom(profile, NameForm::upperCased);
    if (!console) {
        // The console cannot be built without the operator's identifier.
        _setState([this] {
            _unstoredLogin.reset();
            _errorMessage = QStringLiteral("ПРОФИЛЬ ОПЕРАТОРА НЕПОЛОН");
        });
        return;
    }
    // A registration empties the fields it used.
    if (welcome == Welcome::registration) {
        _verifyCodeController->setText(QString());
        _passwordController->setText(QString());
    }
    emit loginCompleted(*console, welcome);
}

// The profile already received is stored again; the service is not asked a second time.
QCoro::Task<> AuthModal::_retryTokenStore() {
    if (!_unstoredLogin || _isLoading)
        co_return;
    const UnstoredLogin login = *_unstoredLogin;
    _beginRequest();
    QPointer<AuthModal> self(this);
    co_await _finalizeLogin(self, login.profile, login.welcome);
    if (self && self->_isOpen())
        _setState([this] { _isLoading = false; });
}

// The console for this run only: the next start finds no token and shows the welcome screen.
void AuthModal::_continueWithoutStoring() {
    if (_unstoredLogin && !_isLoading && _isOpen())
        _enterConsole(_unstoredLogin->profile, Welcome::none);
}
