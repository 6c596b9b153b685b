#include "bounded_tcp_server.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <sys/socket.h>

#include "devservice_log.h"
#include "request_framing.h"
#include "service_texts.h"

namespace {

// How long a refused connection is drained before it is cut: closing while the client still
// sends would reset the connection and lose the refusal on the way.
constexpr int drainMilliseconds = 2000;

// Passes each arrival of one connection through its request framing before the HTTP server
// reads it.
class RequestGuard : public QObject {
public:
    RequestGuard(QTcpSocket *socket, qsizetype maxBodyBytes)
        : QObject(socket)
        , _socket(socket)
        , _framing(BoundedTcpServer::maxHeadBytes, maxBodyBytes) {
        // Connected before the HTTP server's own handler, so it runs first on every arrival.
        connect(socket, &QTcpSocket::readyRead, this, &RequestGuard::inspect);
        // What the HTTP server may hold of a request in the making, with room for the next.
        socket->setReadBufferSize(2 * (BoundedTcpServer::maxHeadBytes + maxBodyBytes));
    }

private:
    using Refusal = RequestFraming::Refusal;

    void inspect() {
        // The HTTP server reads everything that has arrived once this returns, so each byte
        // is seen here exactly once.
        _framing.feed(_socket->peek(_socket->bytesAvailable()));
        if (_framing.refusal())
            refuse(*_framing.refusal());
    }

    void refuse(const Refusal &refusal) {
        qCDebug(lcDevService).noquote() << "request refused on its head ->" << refusal.status;
        // Nothing more of this connection reaches the HTTP server.
        disconnect(_socket, &QTcpSocket::readyRead, nullptr, nullptr);
        const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("error"), refusal.text}})
                                    .toJson(QJsonDocument::Compact);
        _socket->write("HTTP/1.1 " + QByteArray::number(refusal.status) + ' ' + refusal.reason +
                       "\r\nContent-Type: application/json\r\nContent-Length: " +
                       QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        // Once the refusal is out, sending is over; what the client still sends is read and
        // dropped until it closes or the drain time is up.
        const auto endSending = [socket = _socket] {
            if (socket->bytesToWrite() == 0)
                ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
        };
        connect(_socket, &QTcpSocket::bytesWritten, _socket, endSending);
        _socket->flush();
        endSending();
        _socket->readAll();
        connect(_socket, &QTcpSocket::readyRead, _socket,
                [socket = _socket] { socket->readAll(); });
        QTimer::singleShot(drainMilliseconds, _socket, [socket = _socket] { socket->abort(); });
    }

    QTcpSocket *_socket;
    RequestFraming _framing;
};

} // namespace

BoundedTcpServer::BoundedTcpServer(qsizetype maxBodyBytes, QObject *parent)
    : QTcpServer(parent)
    , _maxBodyBytes(maxBodyBytes) {}

void BoundedTcpServer::incomingConnection(qintptr descriptor) {
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    new RequestGuard(socket, _maxBodyBytes);
    addPendingConnection(socket);
}
