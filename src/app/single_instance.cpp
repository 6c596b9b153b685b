#include "app/single_instance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace {

QString runtimeFolder(const QString &folder) {
    if (!folder.isEmpty())
        return folder;
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

// How long a later start keeps knocking: the first may hold the lock but not yet listen.
constexpr int knocks = 20;
constexpr unsigned long betweenKnocksMs = 100;
constexpr int connectTimeoutMs = 500;

} // namespace

SingleInstance::SingleInstance(const QString &name, const QString &folder)
    : SingleInstance(runtimeFolder(folder) + QLatin1Char('/') + name, AtPath{}) {}

SingleInstance::SingleInstance(const QString &path, AtPath)
    : _socketPath(path + QStringLiteral(".socket"))
    , _lock(path + QStringLiteral(".lock")) {
    // Only a dead holder makes a lock stale, never its age: a client may run for weeks.
    _lock.setStaleLockTime(0);
    _isFirst = _lock.tryLock(0);
    if (!_isFirst)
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
