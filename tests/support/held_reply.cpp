/*
 * Parks a request by keeping its socket in a state shared with the script's raw writer, until
 * answer() writes the response by hand.
 */
#include "held_reply.h"

#include <QPointer>
#include <QTcpSocket>

struct HeldReply::Exchange {
    QPointer<QTcpSocket> socket;
    bool arrived = false;
    bool answered = false;
};

HeldReply::HeldReply()
    : _exchange(std::make_shared<Exchange>()) {}

ScriptedReply HeldReply::reply() const {
    ScriptedReply held;
    held.writeRaw = [exchange = _exchange](QTcpSocket *socket) {
        // A further request replaces the earlier one, whose socket then gets no answer.
        exchange->socket = socket;
        exchange->arrived = true;
    };
    return held;
}

bool HeldReply::isHeld() const {
    return _exchange->arrived && !_exchange->answered;
}

void HeldReply::answer(int status, const QByteArray &body) {
    // Sends nothing before a request arrives, after the first answer, or once the socket is gone.
    if (!isHeld() || !_exchange->socket)
        return;
    _exchange->answered = true;
    _exchange->socket->write("HTTP/1.1 " + QByteArray::number(status) +
                             " Held\r\nContent-Type: application/json\r\nContent-Length: " +
                             QByteArray::number(body.size()) + "\r\n\r\n" + body);
}

// Nothing here closes the socket, so the client's hanging up is the signal.
bool HeldReply::isTakenIn() const {
    return _exchange->answered &&
           (!_exchange->socket || _exchange->socket->state() == QAbstractSocket::UnconnectedState);
}
