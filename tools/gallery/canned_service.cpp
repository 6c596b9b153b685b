/*
 * Answers HTTP requests on the local machine from a table of fixed replies keyed by path. The
 * bytes of a connection gather in a buffer of its own until headers and body are complete. The
 * path then picks the reply, or a 404 when none is set.
 */
#include "canned_service.h"

#include <QTcpSocket>

#include <memory>

CannedService::CannedService() {
    // Port 0 lets the system pick a free port, which baseUrl() reads back.
    _server.listen(QHostAddress::LocalHost, 0);
    connect(&_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = _server.nextPendingConnection())
            _serve(socket);
    });
}

QString CannedService::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(_server.serverPort());
}

void CannedService::answer(const QString &path, int status, const QByteArray &body) {
    _answers.insert(path, {status, body});
}

void CannedService::_serve(QTcpSocket *socket) {
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    auto received = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
        received->append(socket->readAll());
        const qsizetype headerEnd = received->indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        qsizetype bodyLength = 0;
        for (const QByteArray &line : received->left(headerEnd).split('\n'))
            if (line.toLower().startsWith("content-length:"))
                bodyLength = line.mid(15).trimmed().toLongLong();
        // The 4 counts the line ends that close the headers: headers of 100 bytes and a body of 20
        // need 124.
        if (received->size() < headerEnd + 4 + bodyLength)
            return;
        const QString path = QString::fromLatin1(received->left(headerEnd).split(' ').value(1));
        const auto [status, body] = _answers.value(path, {404, QByteArray("{}")});
        if (status == 0)
            return;
        socket->write("HTTP/1.1 " + QByteArray::number(status) +
                      " X\r\nContent-Type: application/json\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        // Closes once the reply is written out.
        socket->disconnectFromHost();
    });
}
