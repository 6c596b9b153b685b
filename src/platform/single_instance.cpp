#include "platform/single_instance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace {

// How long a later start keeps knocking: the first may hold the lock but not yet listen.
constexpr int knocks = 20;
constexpr unsigned long betweenKnocksMs = 100;
constexpr int connectTimeoutMs = 500;

QString pathIn(const std::optional<QString> &folder, const QString &name) {
    return folder ? *folder + QLatin1Char('/') + name : QString();
}

} // namespace

SingleInstance::SingleInstance(const QString &name, const QString &folder)
    : SingleInstance(folder.isEmpty() ? InstanceLock::userFolder() : std::optional(folder), name) {}

SingleInstance::SingleInstance(const std::optional<QString> &folder, const QString &name)
    : _guarded(folder.has_value())
    , _socketPath(pathIn(folder, name) + QStringLiteral(".socket"))
    , _lock(folder ? pathIn(folder, name) + QStringLiteral(".lock") : QString()) {
    if (!_guarded || !_lock.held())
        return;
    _server = std::make_unique<QLocalServer>();
    _server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by a crashed client would refuse the name.
    QLocalServer::removeServer(_socketPath);
    _server->listen(_socketPath);
    connect(_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *knock = _server->nextPendingConnection()) {
            knock->disconnectFromServer();
            knock->deleteLater();
            emit activationRequested();
        }
    });
}

SingleInstance::~SingleInstance() = default;

// Blocking on purpose, and brief: it runs before the event loop, and the process ends after it.
bool SingleInstance::activateFirst() {
    InstanceLock::allowHolderToComeToFront();
    for (int knock = 0; knock < knocks; ++knock) {
        QLocalSocket socket;
        socket.connectToServer(_socketPath);
        if (socket.waitForConnected(connectTimeoutMs)) {
            socket.disconnectFromServer();
            return true;
        }
        QThread::msleep(betweenKnocksMs);
    }
    return false;
}
