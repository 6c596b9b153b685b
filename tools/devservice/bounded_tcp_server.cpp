/*
 * Accepts connections for the HTTP server and decides for each whether it is served, takes
 * another's place or is refused. incomingConnection() wraps the descriptor in a socket, puts a
 * guard on it and asks makeRoom() for a place. Only a connection that gets one joins _guards and
 * the pending queue, so refused ones do not count against the limits. The guards' phases and
 * clocks decide who gives way.
 */
#include "bounded_tcp_server.h"

#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

#include "connection_guard.h"
#include "devservice_log.h"
#include "service_texts.h"

namespace {

// How long accepting pauses when the process is out of descriptors: the listening socket stays
// readable, and accepting again at once would spin a core.
constexpr int acceptPauseMilliseconds = 100;

} // namespace

BoundedTcpServer::BoundedTcpServer(qsizetype maxBodyBytes, ConnectionLimits limits, QObject *parent)
    : QTcpServer(parent)
    , _maxBodyBytes(maxBodyBytes)
    , _limits(limits) {
    connect(this, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError error) {
        qCWarning(lcDevService).noquote() << "cannot accept a connection:" << errorString();
        if (error != QAbstractSocket::SocketResourceError)
            return;
        pauseAccepting();
        QTimer::singleShot(acceptPauseMilliseconds, this, [this] { resumeAccepting(); });
    });
}

void BoundedTcpServer::incomingConnection(qintptr descriptor) {
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // A guard is a child of its socket and dies with it, leaving a null pointer here. makeRoom()
    // dereferences the entries without a check, so the dead ones must go first.
    _guards.removeIf([](const QPointer<ConnectionGuard> &guard) { return guard.isNull(); });
    auto *guard = new ConnectionGuard(socket, maxHeadBytes, _maxBodyBytes, _limits);
    if (!makeRoom(*socket)) {
        qCDebug(lcDevService).noquote() << "connection refused: every one is being answered";
        // A refused socket never reaches the pending queue, so it deletes itself, and its guard
        // with it.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        guard->refuse({503, "Service Unavailable", texts::serviceBusy.arg(1), 1});
        return;
    }
    _guards << guard;
    addPendingConnection(socket);
}

bool BoundedTcpServer::makeRoom(const QTcpSocket &newcomer) {
    const QHostAddress address = newcomer.peerAddress();
    const auto fromAddress = [&](const QPointer<ConnectionGuard> &guard) {
        return guard->socket()->peerAddress() == address;
    };
    const bool addressFull =
        std::count_if(_guards.cbegin(), _guards.cend(), fromAddress) >= _limits.maxPerAddress;
    if (!addressFull && _guards.size() < _limits.maxConnections)
        return true;
    // Idle ones first, then those still sending; the longest in that state first.
    ConnectionGuard *evicted = nullptr;
    // The smaller pair gives way: idle for 5 s is (0, -5000) and goes before receiving for 9 s,
    // (1, -9000).
    const auto rank = [](const ConnectionGuard &guard) {
        return std::pair(guard.phase() == ConnectionGuard::Phase::idle ? 0 : 1,
                         -guard.millisecondsInPhase());
    };
    for (const QPointer<ConnectionGuard> &guard : std::as_const(_guards)) {
        const ConnectionGuard::Phase phase = guard->phase();
        if (phase != ConnectionGuard::Phase::idle && phase != ConnectionGuard::Phase::receiving)
            continue;
        // Evicting another address's connection would not bring this address under its limit.
        if (addressFull && !fromAddress(guard))
            continue;
        if (!evicted || rank(*guard) < rank(*evicted))
            evicted = guard;
    }
    if (!evicted)
        return false;
    _guards.removeOne(evicted);
    evicted->evict();
    return true;
}
