#include "platform/single_instance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace {

// How long a later start keeps knocking: the first may hold the lock but not yet listen.
constexpr int knocks = 20;
constexpr unsigned long betweenKnocksMs = 100;
constexpr int connectTimeoutMs = 500;

QString pathIn(const QString &folder, const QString &name) {
    return (folder.isEmpty() ? InstanceLock::userFolder() : folder) + QLatin1Char('/') + name;
}

} // namespace

SingleInstance::SingleInstance(const QString &name, const QString &folder)
    : _socketPath(pathIn(folder, name) + QStringLiteral(".socket"))
    , _lock(pathIn(folder, name) + QStringLiteral(".lock")) {
    if (!isFirst())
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
