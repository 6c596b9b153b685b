#include "core/boot_flow.h"

#include <QPointer>
#include <optional>

#include "core/detached_task.h"
#include "services/services.h"

using namespace std::chrono_literals;

BootFlow::BootFlow(Services &services, QObject *parent)
    : QObject(parent)
    , _services(services) {}

void BootFlow::start() {
    runDetached(_bootSequence());
}

void BootFlow::askStoreAhead() {
    if (_storeAsked)
        return;
    _storeAsked = true;
    _storeAnswer = _askStoreAndForecast();
}

QCoro::Task<SecureStorage::Answer> BootFlow::_askStoreAndForecast() {
    QPointer<BootFlow> self(this);
    const SecureStorage::Answer answer = co_await _services.storage.askForToken();
    if (self && answer.value)
        emit self->consoleLikely();
    co_return answer;
}

QCoro::Task<SecureStorage::Answer> BootFlow::_takeStoreAnswer() {
    _storeAsked = true;
    if (!_storeAnswer)
        return _services.storage.askForToken();
    QCoro::Task<SecureStorage::Answer> answer = std::move(*_storeAnswer);
    _storeAnswer.reset();
    return answer;
}

void BootFlow::_setState(const QString &status, double progress) {
    _status = status;
    _progress = progress;
    emit stateChanged();
}

void BootFlow::_setState(const QString &status, double progress, Updating updating) {
    // Set before the shared overload emits, so that one signal carries the flag, status and
    // progress together.
    _isUpdating = updating == Updating::yes;
    _setState(status, progress);
}

QCoro::Task<> BootFlow::_bootSequence() {
    QPointer<BootFlow> self(this);
    co_await _services.clock.pause(500ms);
    if (!self)
        co_return;
    co_await _checkForUpdates();
    if (!self || _isUpdating)
        co_return;

    _setState(QStringLiteral("[ ПРОВЕРКА ЛОКАЛЬНОГО СЕЙФА... ]"), 0.4);
    std::optional<QString> token;
    try {
        token = co_await _services.storage.getToken(_takeStoreAnswer());
    } catch (const SecureStorageError &) {
        // An unreadable store is treated as an empty one; it is left as it is.
    }
    if (!self)
        co_return;
    if (!token) {
        _routeToWelcome();
        co_return;
    }

    _setState(QStringLiteral("[ ТОКЕН НАЙДЕН. СВЯЗЬ С УЗЛОМ... ]"), 0.7);
    const ApiResult result = co_await _services.api.autoLogin(*token);
    if (!self)
        co_return;
    if (result.success) {
        if (result.data.isObject())
            _finalizeBoot(result.data.toObject(), *token);
        else
            _routeToWelcome();
        co_return;
    }
    try {
        co_await _services.storage.deleteToken(*token);
    } catch (const SecureStorageError &) {
        // The token stays; the operator still lands on the welcome screen.
    }
    if (self)
        _routeToWelcome();
}

void BootFlow::_finalizeBoot(const QJsonObject &profile, const QString &token) {
    std::optional<ConsoleProfile> console = consoleProfileFrom(profile, NameForm::asReceived);
    if (console)
        console->sessionToken = token; // the one that just logged the operator in
    if (!console) {
        _routeToWelcome();
        return;
    }
    _setState(QStringLiteral("[ ДОСТУП РАЗРЕШЕН. ЗАПУСК... ]"), 1.0);
    emit consoleReady(*console);
}

void BootFlow::_routeToWelcome() {
    emit welcomeNeeded();
}
