/*
 * Builds replies that write a download by hand on the raw socket, so that a test controls its pace
 * and its ending. rawDownloadReply() sends the head at once and schedules the pieces from
 * piecesOf() on timers, followed by one last timer for the ending. endlessDownloadReply() repeats
 * a single timer instead.
 */
#include "raw_download.h"

#include <QTcpSocket>
#include <QTimer>

namespace {

QList<QByteArray> piecesOf(const RawDownload &download) {
    QByteArray body = download.body;
    if (download.ending != RawDownload::Ending::complete)
        body.truncate(body.size() / 2);
    QByteArray lastByte;
    // The last byte is taken after any halving, so for a cut or stalled download it is the last
    // byte of the half.
    if (download.lastByteAlone && !body.isEmpty()) {
        lastByte = body.right(1);
        body.chop(1);
    }
    QList<QByteArray> pieces;
    // Division rounds down, so a remainder adds a piece: 10 bytes in 3 pieces go out as 3, 3, 3
    // and 1. The lower bounds of 1 prevent a division by zero and a step that never advances.
    const qsizetype step = std::max<qsizetype>(1, body.size() / std::max(1, download.pieces));
    for (qsizetype at = 0; at < body.size(); at += step)
        pieces << body.mid(at, step);
    if (!lastByte.isEmpty())
        pieces << lastByte;
    return pieces;
}

} // namespace

ScriptedReply rawDownloadReply(const RawDownload &download) {
    ScriptedReply reply;
    reply.writeRaw = [download](QTcpSocket *socket) {
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n";
        // The declared length is that of the full body even when only half is sent, so the client
        // can tell that bytes are missing.
        head += download.declareLength
                    ? "Content-Length: " + QByteArray::number(download.body.size()) + "\r\n"
                    : QByteArray("Connection: close\r\n");
        socket->write(head + "\r\n");

        // Timers owned by the socket die with it when the client goes away first.
        const QList<QByteArray> pieces = piecesOf(download);
        // Delays add up from the start: with a 20 ms pause, three pieces leave at 20, 40 and 60 ms
        // and the ending follows at 80.
        int at = 0;
        for (const QByteArray &piece : pieces) {
            at += download.pauseMs;
            QTimer::singleShot(at, Qt::PreciseTimer, socket, [socket, piece] {
                socket->write(piece);
                socket->flush();
            });
        }
        QTimer::singleShot(at + download.pauseMs, Qt::PreciseTimer, socket, [socket, download] {
            // abort() drops the connection at once, while disconnectFromHost() first lets pending
            // bytes leave. A stalled download, or a complete one with a declared length, leaves
            // the socket open.
            if (download.ending == RawDownload::Ending::cut)
                socket->abort();
            else if (download.ending == RawDownload::Ending::complete && !download.declareLength)
                socket->disconnectFromHost();
        });
    };
    return reply;
}

ScriptedReply endlessDownloadReply(qsizetype pieceBytes, int pauseMs) {
    ScriptedReply reply;
    reply.writeRaw = [pieceBytes, pauseMs](QTcpSocket *socket) {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                      "Connection: close\r\n\r\n");
        // Owned by the socket: it stops when the client has gone.
        auto *pump = new QTimer(socket);
        QObject::connect(pump, &QTimer::timeout, socket, [socket, pieceBytes] {
            if (socket->state() == QAbstractSocket::ConnectedState)
                socket->write(QByteArray(pieceBytes, 'z'));
        });
        pump->start(pauseMs);
    };
    return reply;
}
