#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include "connection_limits.h"
#include "request_framing.h"

class QTcpSocket;

// Stands between one connection and the HTTP server: every arrival passes its request framing
// first, and a request that breaks a limit is refused on its head alone, answered, drained and
// closed without reaching the HTTP server. It also ends the connection when it has been idle or
// a request has taken too long, and after the reply to a request that asked for it.
class ConnectionGuard : public QObject {
public:
    ConnectionGuard(QTcpSocket *socket, qsizetype maxHeadBytes, qsizetype maxBodyBytes,
                    const ConnectionLimits &limits);

    enum class Phase { idle, receiving, answering, ending };

    QTcpSocket *socket() const { return _socket; }
    // Idle between requests, receiving one, answering one received whole, or ending.
    Phase phase() const;
    // How long the connection has been in its phase.
    qint64 millisecondsInPhase() const { return _sincePhaseBegan.elapsed(); }
    // Ends the connection to make room for another.
    void evict();
    // Refuses a request with the given status and text, then drains and closes the connection.
    void refuse(const RequestFraming::Refusal &refusal);

private:
    void inspect();
    void replyWritten();
    void settle();

    QTcpSocket *_socket;
    RequestFraming _framing;
    ConnectionLimits _limits;
    QTimer _requestTimer;
    QTimer _idleTimer;
    Phase _settledPhase = Phase::ending;
    QElapsedTimer _sincePhaseBegan;
    bool _ending = false;
    // Requests answered: all those received whole when the last reply had been sent.
    qint64 _answered = 0;
};
