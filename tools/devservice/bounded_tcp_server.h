#pragma once

#include <QList>
#include <QPointer>
#include <QTcpServer>

#include "connection_limits.h"

class ConnectionGuard;

// A listening socket for QHttpServer that puts a ConnectionGuard on every connection and keeps
// the number of connections, overall and per client address, within the limits: a new
// connection beyond them takes the place of the one idle (or sending its request) the longest,
// and when every one is being answered, it is refused with 503.
class BoundedTcpServer : public QTcpServer {
public:
    static constexpr qsizetype maxHeadBytes = 16 * 1024;

    BoundedTcpServer(qsizetype maxBodyBytes, ConnectionLimits limits, QObject *parent = nullptr);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    // Makes room for a connection from the given address; false when none can be made.
    bool makeRoom(const QTcpSocket &newcomer);

    qsizetype _maxBodyBytes;
    ConnectionLimits _limits;
    QList<QPointer<ConnectionGuard>> _guards;
};
