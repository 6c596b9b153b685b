#include "core/login_completion.h"

#include "core/detached_task.h"
#include "protocol/service_protocol.h"
#include "services/services.h"

LoginCompletion::LoginCompletion(Services &services, std::function<bool()> isOpen, QObject *parent)
    : AuthFlow(std::move(isOpen), parent)
    , _services(services) {}

void LoginCompletion::finish(SecureStorage &storage, QPointer<LoginCompletion> completion,
                             QJsonObject profile, Welcome welcome) {
    runDetached(_finalizeLogin(storage, std::move(completion), std::move(profile), welcome));
}

QCoro::Task<> LoginCompletion::_finalizeLogin(SecureStorage &storage,
                                              QPointer<LoginCompletion> completion,
                                              QJsonObject profile, Welcome welcome) {
    const QJsonValue token = profile.value(protocol::field::token);
    if (token.isString()) {
        try {
            co_await storage.saveToken(token.toString());
        } catch (const SecureStorageError &) {
            // Without a stored token the next start would not know the operator. The error line
            // says so and the profile is kept: the operator may try the store again, or go on for
            // this run only.
            if (completion && completion->isOpen()) {
                completion->_unstoredLogin = UnstoredLogin{profile, welcome};
                completion->_showError(QStringLiteral("ХРАНИЛИЩЕ КЛЮЧЕЙ НЕДОСТУПНО"));
            }
            co_return;
        }
    } else if (!token.isNull() && !token.isUndefined()) {
        co_return;
    }
    if (completion && completion->isOpen())
        completion->_enterConsole(profile, welcome);
}

void LoginCompletion::_enterConsole(const QJsonObject &profile, Welcome welcome) {
    const std::optional<ConsoleProfile> console = consoleProfileFrom(profile, NameForm::upperCased);
    if (!console) {
        // The console cannot be built without the operator's identifier.
        _unstoredLogin.reset();
        _showError(QStringLiteral("ПРОФИЛЬ ОПЕРАТОРА НЕПОЛОН"));
        return;
    }
    emit loginCompleted(*console, welcome);
}

QCoro::Task<> LoginCompletion::retryTokenStore() {
    if (!_unstoredLogin || isLoading())
        co_return;
    const UnstoredLogin login = *_unstoredLogin;
    _beginRequest();
    QPointer<LoginCompletion> self(this);
    co_await _finalizeLogin(_services.storage, self, login.profile, login.welcome);
    if (self && self->isOpen())
        _endRequest();
}

void LoginCompletion::continueWithoutStoring() {
    if (_unstoredLogin && !isLoading() && isOpen())
        _enterConsole(_unstoredLogin->profile, Welcome::none);
}

void LoginCompletion::dropUnstoredLogin() {
    if (_unstoredLogin)
        _setState([this] { _unstoredLogin.reset(); });
}
