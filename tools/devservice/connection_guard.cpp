#include "connection_guard.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <sys/socket.h>

#include "devservice_log.h"
#include "protocol/service_protocol.h"
#include "service_texts.h"

namespace {

// How long a refused connection is drained before it is cut: closing while the client still
// sends would reset the connection and lose the refusal on the way.
constexpr int drainMilliseconds = 2000;

} // namespace

ConnectionGuard::ConnectionGuard(QTcpSocket *socket, qsizetype maxHeadBytes, qsizetype maxBodyBytes,
                                 const ConnectionLimits &limits)
    : QObject(socket)
    , _socket(socket)
    , _framing(maxHeadBytes, maxBodyBytes)
    , _limits(limits) {
    // Connected before the HTTP server's own handler, so it runs first on every arrival.
    connect(socket, &QTcpSocket::readyRead, this, &ConnectionGuard::inspect);
    connect(socket, &QTcpSocket::bytesWritten, this, &ConnectionGuard::replyWritten);
    // What the HTTP server may hold of a request in the making, with room for the next.
    socket->setReadBufferSize(2 * (maxHeadBytes + maxBodyBytes));
    _requestTimer.setSingleShot(true);
    _idleTimer.setSingleShot(true);
    connect(&_requestTimer, &QTimer::timeout, this, [this] {
        refuse({408, "Request Timeout", texts::requestTimeout});
    });
    connect(&_idleTimer, &QTimer::timeout, this, [this] {
        qCDebug(lcDevService).noquote() << "idle connection closed";
        _ending = true;
        _socket->disconnectFromHost();
    });
    _sincePhaseBegan.start();
    settle();
}

ConnectionGuard::Phase ConnectionGuard::phase() const {
    if (_ending)
        return Phase::ending;
    // A request being answered keeps the connection, even with the next one on its way.
    if (_framing.completeRequests() > _answered)
        return Phase::answering;
    return _framing.inRequest() ? Phase::receiving : Phase::idle;
}

void ConnectionGuard::evict() {
    qCDebug(lcDevService).noquote() << "connection closed to make room for another";
    _ending = true;
    _socket->abort();
}

void ConnectionGuard::inspect() {
    if (_ending)
        return;
    const std::optional<qint64> last = _framing.closingRequest();
    if (last && _framing.completeRequests() >= *last) {
        // The client asked for the connection to end after that request: nothing after it is
        // taken as a request.
        _socket->readAll();
        return;
    }
    // The HTTP server reads everything that has arrived once this returns, so each byte is
    // seen here exactly once.
    _framing.feed(_socket->peek(_socket->bytesAvailable()));
    if (_framing.refusal())
        return refuse(*_framing.refusal());
    settle();
}

void ConnectionGuard::replyWritten() {
    // A reply is written whole on one turn of the event loop, so once nothing is left to send,
    // every request received before the writing began has been answered.
    if (_ending || _socket->bytesToWrite() > 0)
        return;
    _answered = _framing.completeRequests();
    const std::optional<qint64> last = _framing.closingRequest();
    if (last && _answered >= *last) {
        qCDebug(lcDevService).noquote() << "connection closed after the reply, as asked";
        _ending = true;
        _socket->disconnectFromHost();
        return;
    }
    settle();
}

// Runs the timer that fits the connection's phase.
void ConnectionGuard::settle() {
    const Phase now = phase();
    if (now == _settledPhase)
        return;
    _settledPhase = now;
    _sincePhaseBegan.restart();
    _requestTimer.stop();
    _idleTimer.stop();
    if (now == Phase::receiving)
        _requestTimer.start(_limits.requestTimeout);
    else if (now == Phase::idle)
        _idleTimer.start(_limits.idleTimeout);
}

void ConnectionGuard::refuse(const RequestFraming::Refusal &refusal) {
    qCDebug(lcDevService).noquote() << "request refused on its head ->" << refusal.status;
    _ending = true;
    _requestTimer.stop();
    _idleTimer.stop();
    // Nothing more of this connection reaches the HTTP server.
    disconnect(_socket, &QTcpSocket::readyRead, nullptr, nullptr);
    disconnect(_socket, &QTcpSocket::bytesWritten, this, nullptr);
    const QByteArray body = QJsonDocument(QJsonObject{{protocol::field::error, refusal.text}})
                                .toJson(QJsonDocument::Compact);
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(refusal.status) + ' ' + refusal.reason +
        "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
        "\r\n";
    if (refusal.retryAfterSeconds > 0)
        head += "Retry-After: " + QByteArray::number(refusal.retryAfterSeconds) + "\r\n";
    _socket->write(head + "Connection: close\r\n\r\n" + body);
    // Once the refusal is out, sending is over; what the client still sends is read and
    // dropped until it closes or the drain time is up.
    const auto endSending = [socket = _socket] {
        if (socket->bytesToWrite() == 0)
            ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
    };
    connect(_socket, &QTcpSocket::bytesWritten, _socket, endSending);
    _socket->flush();
    endSending();
    // The HTTP server may have begun a read transaction, which would keep every byte drained.
    if (_socket->isTransactionStarted())
        _socket->commitTransaction();
    _socket->readAll();
    connect(_socket, &QTcpSocket::readyRead, _socket, [socket = _socket] { socket->readAll(); });
    QTimer::singleShot(drainMilliseconds, _socket, [socket = _socket] { socket->abort(); });
}
