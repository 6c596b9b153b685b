/*
 * Connects HTTP requests to the service and turns its replies into HTTP answers. Requests to POST
 * endpoints run through a coroutine that waits for the service and then writes to the responder
 * itself, while the update check and the installer download return a response at once. The
 * after-request hook sees only returned responses, so the paths that use a responder log their own
 * outcome. The constructor registers the routes; listen() then binds the socket and, when no
 * public origin was given, fills in the one that the installer's URL is built on.
 */
#include "http_front.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QPointer>
#include <QTcpSocket>
#include <QUrl>

#include "bounded_tcp_server.h"
#include "dev_service.h"
#include "devservice_log.h"
#include "protocol/service_protocol.h"
#include "service_texts.h"

namespace {

using Status = QHttpServerResponder::StatusCode;

QHttpServerResponse jsonResponse(const ServiceReply &reply) {
    return QHttpServerResponse(reply.body, Status(reply.status));
}

// HTTP requires a 405 to carry an Allow header naming the methods that would be accepted.
QHttpServerResponse methodNotAllowed(const char *allowed) {
    QHttpServerResponse response =
        jsonResponse(ServiceReply::error(int(Status::MethodNotAllowed), texts::methodNotAllowed));
    response.setHeader("Allow", allowed);
    return response;
}

// Qt's enum keys are written like "Post", so upper-casing gives the usual "POST".
QString methodName(QHttpServerRequest::Method method) {
    return QString::fromLatin1(
               QMetaEnum::fromType<QHttpServerRequest::Methods>().valueToKey(int(method)))
        .toUpper();
}

// The path as the client sent it may hold anything, a line break included.
QString loggedPath(const QHttpServerRequest &request) {
    return loggable(request.url().path());
}

QByteArray compactJson(const QJsonObject &object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The token of an "Authorization: Bearer" header, else nothing.
QString bearerTokenOf(const QHttpServerRequest &request) {
    const QByteArray authorization = request.value(QByteArrayLiteral("Authorization")).trimmed();
    const QByteArray scheme = QByteArrayLiteral("bearer ");
    // The scheme with its space is 7 characters, so a bare "Bearer" (6 after trimming) yields no
    // token while "Bearer x" yields "x". Only the scheme is compared without regard to case; the
    // token keeps its own.
    if (authorization.size() <= scheme.size() ||
        authorization.left(scheme.size()).toLower() != scheme)
        return {};
    return QString::fromLatin1(authorization.mid(scheme.size()).trimmed());
}

// Answers once the service has, unless the client has gone meanwhile (its time-out passed
// during a digest, say): the socket is the HTTP server's and may be deleted while this waits.
QCoro::Task<> answerLater(DevService &service, QString endpoint, QByteArray body,
                          QString bearerToken, QHttpServerResponder responder, QString method) {
    // Taken before the wait, so that it turns null by itself if the socket is deleted meanwhile.
    const QPointer<QTcpSocket> socket = responder.socket();
    const ServiceReply reply =
        co_await service.post(endpoint, std::move(body), std::move(bearerToken));
    // Built from the registered endpoint, not from what the client sent, so it needs no escaping
    // for the log.
    const QString path = QLatin1Char('/') + endpoint;
    // Both tests are needed: a deleted socket leaves the pointer null, but one that has
    // disconnected may still exist for a while.
    if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
        qCDebug(lcDevService).noquote() << method << path << "-> client gone";
        co_return;
    }
    qCDebug(lcDevService).noquote() << method << path << "->" << reply.status;
    const QByteArray json = compactJson(reply.body);
    const auto status = Status(reply.status);
    if (reply.retryAfterSeconds > 0)
        responder.write(json,
                        {{"Content-Type", "application/json"},
                         {"Retry-After", QByteArray::number(reply.retryAfterSeconds)}},
                        status);
    else
        responder.write(json, "application/json", status);
}

} // namespace

// The route handlers capture this, so the object must stay at one address for as long as the
// server runs.
HttpFront::HttpFront(DevService &service, QString installerFile, QUrl publicOrigin)
    : _service(service)
    , _installerFile(std::move(installerFile))
    , _origin(std::move(publicOrigin)) {
    for (const QString &endpoint : DevService::postEndpoints()) {
        // The route names no method and so matches them all; a GET to a POST endpoint then gets
        // 405 with Allow instead of ending in the missing handler as unknown.
        _server.route(
            QLatin1Char('/') + endpoint,
            [this, endpoint](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
                const QString method = methodName(request.method());
                if (request.method() != QHttpServerRequest::Method::Post) {
                    qCDebug(lcDevService).noquote() << method << loggedPath(request) << "-> 405";
                    responder.write(compactJson(ServiceReply::error(int(Status::MethodNotAllowed),
                                                                    texts::methodNotAllowed)
                                                    .body),
                                    {{"Content-Type", "application/json"}, {"Allow", "POST"}},
                                    Status::MethodNotAllowed);
                    return;
                }
                // The returned task is dropped on purpose: a QCoro task starts at once and runs on
                // without its Task object. Endpoint, body and token are passed by value because
                // the request is only borrowed for this call, which returns before a digest has
                // ended.
                answerLater(_service, endpoint, request.body(), bearerTokenOf(request),
                            std::move(responder), method);
            });
    }
    _server.route(protocol::endpoint::checkUpdate, [this](const QHttpServerRequest &request) {
        if (request.method() != QHttpServerRequest::Method::Get)
            return methodNotAllowed("GET");
        // The URL is worked out per request, since the origin may be set only by listen(), after
        // this route was registered.
        return jsonResponse(_service.checkUpdate(installerUrl().toString()));
    });
    _server.route(QLatin1String(installerPath), [this](const QHttpServerRequest &request) {
        if (request.method() != QHttpServerRequest::Method::Get)
            return methodNotAllowed("GET");
        return installer();
    });
    _server.afterRequest([](QHttpServerResponse &&response, const QHttpServerRequest &request) {
        qCDebug(lcDevService).noquote() << methodName(request.method()) << loggedPath(request)
                                        << "->" << int(response.statusCode());
        return std::move(response);
    });
    _server.setMissingHandler(
        [](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
            qCDebug(lcDevService).noquote()
                << methodName(request.method()) << loggedPath(request) << "-> 404";
            responder.write(compactJson(ServiceReply::error(404, texts::unknownEndpoint).body),
                            "application/json", Status::NotFound);
        });
}

quint16 HttpFront::listen(const QHostAddress &address, quint16 port,
                          const ConnectionLimits &limits) {
    auto *listener = new BoundedTcpServer(DevService::maxBodyBytes, limits);
    quint16 bound = 0;
    if (listener->listen(address, port)) {
        bound = listener->serverPort();
        _server.bind(listener); // the HTTP server takes it over
    } else {
        delete listener;
    }
    if (_origin.isEmpty()) {
        const bool anyAddress = address == QHostAddress::Any || address == QHostAddress::AnyIPv4 ||
                                address == QHostAddress::AnyIPv6;
        _origin.setScheme(QStringLiteral("http"));
        _origin.setHost(anyAddress ? QStringLiteral("127.0.0.1") : address.toString());
        _origin.setPort(bound);
    }
    return bound;
}

QUrl HttpFront::installerUrl() const {
    // Never from the request's Host header: whoever sends the request would choose where the
    // client downloads its installer from.
    QUrl url = _origin;
    url.setPath(QLatin1String(installerPath));
    return url;
}

QHttpServerResponse HttpFront::installer() const {
    // Opened anew for each download, so a file replaced while the service runs is picked up by the
    // next request. It is read into memory whole before the answer goes out.
    QFile file(_installerFile);
    if (_installerFile.isEmpty() || !file.open(QIODevice::ReadOnly))
        return jsonResponse(ServiceReply::error(int(Status::NotFound), texts::noInstaller));
    return QHttpServerResponse("application/octet-stream", file.readAll());
}
