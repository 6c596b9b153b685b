// drovik-bench-operator enrol LOGIN KEY: registers an operator with the running service through
// the client's own calls, confirms the enrolment with the current one-time code, and keeps the
// token it gets in the desktop's secret store, where the client's next start finds it.
// drovik-bench-operator forget: removes a kept token, so that the client starts logged out.
// drovik-bench-operator boot-calls: makes the calls of a start with a kept token one at a time, as
// the client makes them, and prints how long each took: "version_check MS", "keyring_read MS",
// "auto_login MS". A first, untimed version check leaves out what only a process's first request
// pays.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "enrolment.h"
#include "services/api_service.h"
#include "services/keychain_backend.h"
#include "services/secure_storage.h"

namespace {

int fail(const QString &message) {
    std::fprintf(stderr, "drovik-bench-operator: %s\n", qPrintable(message));
    return 1;
}

QCoro::Task<int> enrol(const ApiService &api, SecureStorage &storage, QString login, QString key) {
    const Enrolment enrolment = co_await enrolOperator(api, login, key);
    if (!enrolment.error.isEmpty())
        co_return fail(enrolment.error);
    try {
        co_await storage.saveToken(enrolment.token);
    } catch (const SecureStorageError &error) {
        co_return fail(QStringLiteral("cannot store the token: ") +
                       QString::fromUtf8(error.what()));
    }
    co_return 0;
}

QCoro::Task<int> forget(SecureStorage &storage) {
    try {
        co_await storage.deleteToken();
    } catch (const SecureStorageError &error) {
        co_return fail(QStringLiteral("cannot remove the token: ") +
                       QString::fromUtf8(error.what()));
    }
    co_return 0;
}

void printElapsed(const char *name, const QElapsedTimer &clock) {
    std::printf("%s %.1f\n", name, double(clock.nsecsElapsed()) / 1e6);
}

QCoro::Task<int> bootCalls(const ApiService &api, SecureStorage &storage) {
    if (!(co_await api.checkUpdate()).success)
        co_return fail(QStringLiteral("the version check failed"));
    QElapsedTimer clock;
    clock.start();
    const bool checked = (co_await api.checkUpdate()).success;
    printElapsed("version_check", clock);
    clock.restart();
    std::optional<QString> token;
    try {
        token = co_await storage.getToken();
    } catch (const SecureStorageError &error) {
        co_return fail(QStringLiteral("cannot read the token: ") + QString::fromUtf8(error.what()));
    }
    printElapsed("keyring_read", clock);
    if (!token)
        co_return fail(QStringLiteral("no token is kept"));
    clock.restart();
    const bool loggedIn = (co_await api.autoLogin(*token)).success;
    printElapsed("auto_login", clock);
    co_return checked &&loggedIn ? 0 : fail(QStringLiteral("a call failed"));
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const ApiService api(ApiService::builtInBaseUrl());
    SecureStorage storage(std::make_unique<KeychainBackend>());
    if (arguments.size() == 4 && arguments[1] == QLatin1String("enrol"))
        return QCoro::waitFor(enrol(api, storage, arguments[2], arguments[3]));
    if (arguments.size() == 2 && arguments[1] == QLatin1String("forget"))
        return QCoro::waitFor(forget(storage));
    if (arguments.size() == 2 && arguments[1] == QLatin1String("boot-calls"))
        return QCoro::waitFor(bootCalls(api, storage));
    return fail(
        QStringLiteral("usage: drovik-bench-operator enrol LOGIN KEY | forget | boot-calls"));
}
