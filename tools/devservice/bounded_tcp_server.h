#pragma once

#include <QByteArray>
#include <QTcpServer>

class QTcpSocket;

// A listening socket for QHttpServer that refuses a request on its head alone when the head is
// too long, the declared body is over the limit, or the body's length is not declared. The HTTP
// server buffers whatever it reads, so a refused request never reaches it: each connection's
// bytes pass this guard first, and a refused connection is answered, then drained and closed.
class BoundedTcpServer : public QTcpServer {
public:
    static constexpr qsizetype maxHeadBytes = 16 * 1024;

    BoundedTcpServer(qsizetype maxBodyBytes, QObject *parent = nullptr);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    qsizetype _maxBodyBytes;
};
