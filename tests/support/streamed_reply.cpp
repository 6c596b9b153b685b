/*
 * Sends a raw reply piece by piece, using the socket's bytesWritten signal to start the next
 * piece, and disconnects after the last.
 */
#include "streamed_reply.h"

#include <QTcpSocket>
#include <algorithm>
#include <memory>

namespace {

constexpr qsizetype piece = 64 * 1024;

} // namespace

ScriptedReply streamedReply(const QByteArray &raw) {
    ScriptedReply reply;
    reply.writeRaw = [raw](QTcpSocket *socket) {
        // The offset is shared because the connection holds its own copy of the lambda.
        auto offset = std::make_shared<qsizetype>(0);
        const auto writeNext = [socket, raw, offset] {
            // The signal can come while part of a piece is still queued. 150000 bytes leave as
            // 65536, 65536 and 18928.
            if (socket->bytesToWrite() > 0)
                return;
            if (*offset >= raw.size()) {
                socket->disconnectFromHost();
                return;
            }
            const qsizetype size = std::min(piece, raw.size() - *offset);
            socket->write(raw.constData() + *offset, size);
            *offset += size;
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, writeNext);
        // The first piece needs a direct call, since no signal comes before something is written.
        writeNext();
    };
    return reply;
}
