#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>

class QSslConfiguration;
class QTcpSocket;

// What the fake answers on one path.
struct ScriptedReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    int delayMs = 0;
    // When set, the reply is written by hand on the raw socket instead (broken or slow replies).
    std::function<void(QTcpSocket *)> writeRaw;

    static ScriptedReply json(int status, const QByteArray &body, int delayMs = 0) {
        return {status, body, "application/json", delayMs, {}};
    }
};

struct RecordedRequest {
    QByteArray method;
    QString path;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray &name) const;
};

// A local HTTP service for tests: a scripted reply per path, and a record of every request.
// Paths without a script answer 404 with {"error":"not scripted"}.
class FakeService : public QAbstractHttpServer {
public:
    FakeService();
    // Over TLS with the configuration's certificate and key, at https://127.0.0.1:port.
    explicit FakeService(const QSslConfiguration &tls);

    QString baseUrl() const { return _baseUrl; }

    void script(const QString &path, ScriptedReply reply);
    // A reply computed from the request, for answers that depend on what was sent.
    void scriptHandler(const QString &path,
                       std::function<ScriptedReply(const RecordedRequest &)> handler);

    const QList<RecordedRequest> &requests() const { return _requests; }
    QList<RecordedRequest> requestsTo(const QString &path) const;
    void clearRequests() { _requests.clear(); }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    void respond(const QHttpServerRequest &request, QTcpSocket *socket, const ScriptedReply &reply);

    QString _baseUrl;
    QHash<QString, std::function<ScriptedReply(const RecordedRequest &)>> _handlers;
    QList<RecordedRequest> _requests;
};
