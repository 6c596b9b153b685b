/*
 * Carries out one read, write or removal in the secret service and reports it as a process exit
 * code. runIfAsked() checks the arguments, creates a core application and blocks on run(), which
 * asks D-Bus whether the service can serve before it touches the store. A value travels over
 * standard input or output, and a failure's cause goes to standard error.
 */
#include "platform/linux/keyring_job.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstring>

#include "services/keychain_backend.h"

namespace KeyringJob {

namespace {

const QString secretService = QStringLiteral("org.freedesktop.secrets");

// Why the secret service cannot do the job now, before libsecret is asked: a locked collection
// hides its items, so a removal there "succeeds" without removing and a read finds nothing.
// Nothing when it may serve (a service that D-Bus starts on demand included).
std::optional<QString> unavailableBecause() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return QString::fromLatin1(causeNoSessionBus);
    if (!bus.interface()->isServiceRegistered(secretService)) {
        const QDBusReply<QStringList> activatable =
            bus.interface()->call(QStringLiteral("ListActivatableNames"));
        if (!activatable.isValid() || !activatable.value().contains(secretService))
            return QString::fromLatin1(causeNoSecretService);
        // Startable but not running: the lock state is not queried, and the job goes on to the
        // store.
        return std::nullopt;
    }
    QDBusMessage locked = QDBusMessage::createMethodCall(
        secretService, QStringLiteral("/org/freedesktop/secrets/aliases/default"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    locked << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    // Waits five seconds at most. An error reply counts as not locked, so the store itself then
    // decides the outcome.
    const QDBusReply<QDBusVariant> reply = bus.call(locked, QDBus::Block, 5000);
    if (reply.isValid() && reply.value().variant().toBool())
        return QString::fromLatin1(causeLocked);
    return std::nullopt;
}

QCoro::Task<int> run(QString verb, QString key) {
    if (const std::optional<QString> cause = unavailableBecause()) {
        std::fprintf(stderr, "%s\n", qPrintable(*cause));
        co_return failed;
    }
    KeychainBackend store;
    try {
        if (verb == u"read") {
            const std::optional<QString> value = co_await store.read(key);
            // A code of its own keeps a missing entry apart from an empty value, which writes no
            // bytes and ends with `done`.
            if (!value)
                co_return notFound;
            QFile out;
            if (!out.open(stdout, QIODevice::WriteOnly) || out.write(value->toUtf8()) < 0)
                co_return failed;
            co_return done;
        }
        if (verb == u"write") {
            QFile in;
            if (!in.open(stdin, QIODevice::ReadOnly))
                co_return failed;
            // readAll() returns only at the end of input, so whoever starts the job must close its
            // end of the pipe.
            co_await store.write(key, QString::fromUtf8(in.readAll()));
            co_return done;
        }
        co_await store.remove(key);
        co_return done;
    } catch (const SecureStorageError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        co_return failed;
    }
}

} // namespace

std::optional<int> runIfAsked(int argc, char *argv[]) {
    if (argc < 2 || std::strcmp(argv[1], option) != 0)
        return std::nullopt;
    // The count is tested first so that argv[2] exists when it is compared: "--keyring-job read"
    // without a key has argc 3 and ends with `usage`.
    const bool known =
        argc == 4 && (std::strcmp(argv[2], "read") == 0 || std::strcmp(argv[2], "write") == 0 ||
                      std::strcmp(argv[2], "remove") == 0);
    if (!known) {
        std::fprintf(stderr, "usage: %s %s read|write|remove KEY\n", argv[0], option);
        return usage;
    }
    QCoreApplication application(argc, argv);
    // waitFor() spins an event loop until the coroutine ends, which is why the application object
    // has to exist by now.
    return QCoro::waitFor(run(QString::fromUtf8(argv[2]), QString::fromUtf8(argv[3])));
}

} // namespace KeyringJob
