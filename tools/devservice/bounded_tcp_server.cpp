#include "bounded_tcp_server.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <sys/socket.h>

#include "devservice_log.h"
#include "service_texts.h"

namespace {

// How long a refused connection is drained before it is cut: closing while the client still
// sends would reset the connection and lose the refusal on the way.
constexpr int drainMilliseconds = 2000;

// Follows request boundaries on one connection: heads are collected and judged, bodies of
// accepted requests are counted past without being kept.
class RequestGuard : public QObject {
public:
    RequestGuard(QTcpSocket *socket, qsizetype maxBodyBytes)
        : QObject(socket)
        , _socket(socket)
        , _maxBodyBytes(maxBodyBytes) {
        // Connected before the HTTP server's own handler, so it runs first on every arrival.
        connect(socket, &QTcpSocket::readyRead, this, &RequestGuard::inspect);
    }

private:
    struct Refusal {
        int status;
        const char *reason;
        QString text;
    };

    void inspect() {
        // The HTTP server reads everything that has arrived once this returns, so each byte
        // is seen here exactly once.
        QByteArray arrived = _socket->peek(_socket->bytesAvailable());
        while (!arrived.isEmpty()) {
            if (_bodyLeft > 0) {
                const qsizetype taken = std::min<qsizetype>(_bodyLeft, arrived.size());
                _bodyLeft -= taken;
                arrived.remove(0, taken);
                continue;
            }
            _head += arrived;
            arrived.clear();
            const qsizetype end = _head.indexOf("\r\n\r\n");
            if (end < 0) {
                if (_head.size() > BoundedTcpServer::maxHeadBytes)
                    return refuse({431, "Request Header Fields Too Large", texts::headTooLarge});
                return;
            }
            if (end + 4 > BoundedTcpServer::maxHeadBytes)
                return refuse({431, "Request Header Fields Too Large", texts::headTooLarge});
            const std::optional<Refusal> refusal = judge(_head.left(end));
            if (refusal)
                return refuse(*refusal);
            arrived = _head.mid(end + 4);
            _head.clear();
        }
    }

    // Sets the body length to skip, or says why the request is refused.
    std::optional<Refusal> judge(const QByteArray &head) {
        qint64 length = 0;
        bool lengthSeen = false;
        for (const QByteArray &line : head.split('\n').mid(1)) {
            const qsizetype colon = line.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "transfer-encoding")
                return Refusal{411, "Length Required", texts::lengthRequired};
            if (name != "content-length")
                continue;
            bool number = false;
            const qint64 declared = value.toLongLong(&number);
            if (!number || declared < 0 || (lengthSeen && declared != length))
                return Refusal{400, "Bad Request", texts::notAnObject};
            length = declared;
            lengthSeen = true;
        }
        if (length > _maxBodyBytes)
            return Refusal{413, "Payload Too Large", texts::bodyTooLarge};
        _bodyLeft = length;
        return std::nullopt;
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
    qsizetype _maxBodyBytes;
    QByteArray _head;
    qint64 _bodyLeft = 0;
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
