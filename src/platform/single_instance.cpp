#include "platform/single_instance.h"

#include <QCoroLocalSocket>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <memory>

#include "core/detached_task.h"

namespace {

// How long a later start keeps knocking: the first may hold the lock but not yet listen.
constexpr int knocks = 20;
constexpr unsigned long betweenKnocksMs = 100;
constexpr int connectTimeoutMs = 500;
// A knock is one line, written at once; one that is not over by then still raises the window.
constexpr std::chrono::milliseconds knockDeadline{2000};

// The token of a knock's line: printable ASCII without spaces, as the desktops' tokens are, so
// that it passes unquoted into the messages that carry it on.
QByteArray tokenOf(const QByteArray &received) {
    const qsizetype end = received.indexOf('\n');
    if (end < 0 || end > SingleInstance::maxTokenBytes || end + 1 != received.size())
        return {};
    const QByteArray token = received.first(end);
    const bool printable =
        std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 0x7f; });
    return printable ? token : QByteArray();
}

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
        while (QLocalSocket *knock = _server->nextPendingConnection())
            runDetached(_answer(knock));
    });
}

SingleInstance::~SingleInstance() = default;

// The line is taken as it arrives, and the knock ended once it is whole: the later start waits
// for that before it ends, and a pipe on Windows drops what it still held when the writer hung up.
QCoro::Task<> SingleInstance::_answer(QLocalSocket *knock) {
    QPointer<SingleInstance> self(this);
    QPointer<QLocalSocket> socket(knock);
    auto line = std::make_shared<QByteArray>();
    connect(knock, &QLocalSocket::readyRead, knock, [knock, line] {
        *line += knock->read(maxTokenBytes + 1 - line->size());
        if (line->contains('\n') || line->size() > maxTokenBytes)
            QMetaObject::invokeMethod(knock, &QLocalSocket::abort, Qt::QueuedConnection);
    });
    co_await qCoro(knock).waitForDisconnected(knockDeadline);
    if (!self || !socket)
        co_return;
    socket->disconnect();
    socket->abort();
    socket->deleteLater();
    emit activationRequested(tokenOf(*line));
}

// Blocking on purpose, and brief: it runs before the event loop, and the process ends after it.
bool SingleInstance::activateFirst(const QByteArray &launchToken) {
    InstanceLock::allowHolderToComeToFront();
    for (int knock = 0; knock < knocks; ++knock) {
        QLocalSocket socket;
        socket.connectToServer(_socketPath);
        if (socket.waitForConnected(connectTimeoutMs)) {
            socket.write(launchToken + '\n');
            socket.waitForBytesWritten(connectTimeoutMs);
            // The first hangs up once it has the line.
            socket.waitForDisconnected(connectTimeoutMs);
            return true;
        }
        QThread::msleep(betweenKnocksMs);
    }
    return false;
}
