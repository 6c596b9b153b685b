#include "http_front.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QUrl>

#include "dev_service.h"
#include "devservice_log.h"
#include "service_texts.h"

namespace {

using Status = QHttpServerResponder::StatusCode;

QHttpServerResponse jsonResponse(const ServiceReply &reply) {
    return QHttpServerResponse(reply.body, Status(reply.status));
}

QHttpServerResponse methodNotAllowed(const char *allowed) {
    QHttpServerResponse response =
        jsonResponse(ServiceReply::error(int(Status::MethodNotAllowed), texts::methodNotAllowed));
    response.setHeader("Allow", allowed);
    return response;
}

QString methodName(QHttpServerRequest::Method method) {
    return QString::fromLatin1(
               QMetaEnum::fromType<QHttpServerRequest::Methods>().valueToKey(int(method)))
        .toUpper();
}

} // namespace

HttpFront::HttpFront(DevService &service, QString installerFile)
    : _service(service)
    , _installerFile(std::move(installerFile)) {
    for (const QString &endpoint : DevService::postEndpoints()) {
        _server.route(QLatin1Char('/') + endpoint,
                      [this, endpoint](const QHttpServerRequest &request) {
                          if (request.method() != QHttpServerRequest::Method::Post)
                              return methodNotAllowed("POST");
                          return jsonResponse(_service.post(endpoint, request.body()));
                      });
    }
    _server.route(QStringLiteral("/system/check_update"),
                  [this](const QHttpServerRequest &request) {
                      if (request.method() != QHttpServerRequest::Method::Get)
                          return methodNotAllowed("GET");
                      // The installer is offered under the address the client reached the service
                      // by.
                      QUrl download = request.url();
                      download.setPath(QLatin1String(installerPath));
                      download.setQuery(QString());
                      return jsonResponse(_service.checkUpdate(download.toString()));
                  });
    _server.route(QLatin1String(installerPath), [this](const QHttpServerRequest &request) {
        if (request.method() != QHttpServerRequest::Method::Get)
            return methodNotAllowed("GET");
        return installer();
    });
    _server.afterRequest([](QHttpServerResponse &&response, const QHttpServerRequest &request) {
        qCDebug(lcDevService).noquote() << methodName(request.method()) << request.url().path()
                                        << "->" << int(response.statusCode());
        return std::move(response);
    });
    _server.setMissingHandler([](const QHttpServerRequest &request,
                                 QHttpServerResponder &&responder) {
        qCDebug(lcDevService).noquote()
            << methodName(request.method()) << request.url().path() << "-> 404";
        const QJsonDocument body(ServiceReply::error(404, texts::unknownEndpoint).body);
        responder.write(body.toJson(QJsonDocument::Compact), "application/json", Status::NotFound);
    });
}

quint16 HttpFront::listen(const QHostAddress &address, quint16 port) {
    return _server.listen(address, port);
}

QHttpServerResponse HttpFront::installer() const {
    QFile file(_installerFile);
    if (_installerFile.isEmpty() || !file.open(QIODevice::ReadOnly))
        return jsonResponse(ServiceReply::error(int(Status::NotFound), texts::noInstaller));
    return QHttpServerResponse("application/octet-stream", file.readAll());
}
