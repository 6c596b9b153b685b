#include "app/single_instance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

// An advisory lock on the file, held while the returned descriptor stays open; -1 when another
// process holds it or the file cannot be opened. Unlike a lock file that names its holder, it
// needs no judging whether a holder is gone, nor a write synced to disk before the window opens.
int claimLock(const QString &path) {
    const int file = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC,
                            S_IRUSR | S_IWUSR);
    if (file < 0)
        return -1;
    if (::flock(file, LOCK_EX | LOCK_NB) == 0)
        return file;
    ::close(file);
    return -1;
}

} // namespace

SingleInstance::SingleInstance(const QString &name, const QString &folder)
    : SingleInstance(runtimeFolder(folder) + QLatin1Char('/') + name, AtPath{}) {}

SingleInstance::SingleInstance(const QString &path, AtPath)
    : _socketPath(path + QStringLiteral(".socket"))
    , _lockFile(claimLock(path + QStringLiteral(".lock"))) {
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

SingleInstance::~SingleInstance() {
    // The server goes first, so that a later start never finds it listening without the lock.
    _server.reset();
    if (_lockFile >= 0)
        ::close(_lockFile);
}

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
