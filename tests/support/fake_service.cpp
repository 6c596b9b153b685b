/*
 * Serves HTTP on a loopback port from a table of handlers keyed by path, and logs what comes in. A
 * request is recorded first, then its path's handler computes the reply, and respond() writes it
 * at once, after a delay, or through the reply's own raw writer. Fixed scripts are stored as
 * handlers too, so scripting a path again replaces what it had.
 */
#include "fake_service.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMetaEnum>
#include <QSslConfiguration>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

QByteArray RecordedRequest::header(const QByteArray &name) const {
    // Names match in any case and the first match wins; an absent header reads the same as an
    // empty one.
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

FakeService::FakeService() {
    const quint16 port = listen(QHostAddress::LocalHost, 0);
    _baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(port);
}

FakeService::FakeService(const QSslConfiguration &tls) {
    // Must come before listen(), which decides there whether the port speaks TLS.
    sslSetup(tls);
    const quint16 port = listen(QHostAddress::LocalHost, 0);
    _baseUrl = QStringLiteral("https://127.0.0.1:%1").arg(port);
}

void FakeService::script(const QString &path, ScriptedReply reply) {
    _handlers[path] = [reply](const RecordedRequest &) { return reply; };
}

void FakeService::scriptHandler(const QString &path,
                                std::function<ScriptedReply(const RecordedRequest &)> handler) {
    _handlers[path] = std::move(handler);
}

QList<RecordedRequest> FakeService::requestsTo(const QString &path) const {
    QList<RecordedRequest> matching;
    for (const RecordedRequest &request : _requests)
        if (request.path == path)
            matching << request;
    return matching;
}

bool FakeService::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) {
    const auto method =
        QMetaEnum::fromType<QHttpServerRequest::Methods>().valueToKey(int(request.method()));
    // The enum key "Get" is recorded as "GET"; the path leaves out the query, so "/a?x=1" finds
    // the script for "/a".
    RecordedRequest recorded{QByteArray(method).toUpper(), request.url().path(), request.headers(),
                             request.body()};
    _requests << recorded;
    const auto handler = _handlers.constFind(recorded.path);
    const ScriptedReply reply = handler != _handlers.constEnd()
                                    ? (*handler)(recorded)
                                    : ScriptedReply::json(404, R"({"error":"not scripted"})");
    respond(request, socket, reply);
    return true;
}

void FakeService::missingHandler(const QHttpServerRequest &, QTcpSocket *) {}

void FakeService::respond(const QHttpServerRequest &request, QTcpSocket *socket,
                          const ScriptedReply &reply) {
    // A raw writer gets the bare socket; the reply's status, body and delayMs are ignored.
    if (reply.writeRaw) {
        reply.writeRaw(socket);
        return;
    }
    // A delayed reply is written from a timer owned by the socket: if the client has gone by
    // then, the timer goes with the socket instead of writing to a dead connection.
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    // Captures copies because the reply passed in is a local of handleRequest(), gone before a
    // delayed write runs.
    auto write = [responder, reply] {
        const auto status = QHttpServerResponder::StatusCode(reply.status);
        if (reply.contentType.isEmpty())
            responder->write(reply.body, {}, status);
        else
            responder->write(reply.body, reply.contentType, status);
    };
    if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, Qt::PreciseTimer, socket, write);
    else
        write();
}
