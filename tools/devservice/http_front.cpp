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
                      return jsonResponse(_service.checkUpdate(installerUrl(request).toString()));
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
    const quint16 bound = _server.listen(address, port);
    const bool anyAddress = address == QHostAddress::Any || address == QHostAddress::AnyIPv4 ||
                            address == QHostAddress::AnyIPv6;
    _origin.setScheme(QStringLiteral("http"));
    _origin.setHost(anyAddress ? QStringLiteral("127.0.0.1") : address.toString());
    _origin.setPort(bound);
    return bound;
}

QUrl HttpFront::installerUrl(const QHttpServerRequest &request) const {
    // Offered under the address the client reached the service by; a request without a usable
    // Host header gets the address the service listens on.
    QUrl url = request.url();
    if (request.value("Host").isEmpty() || !url.isValid() || url.host().isEmpty() ||
        url.port() == 0)
        url = _origin;
    url.setPath(QLatin1String(installerPath));
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

QHttpServerResponse HttpFront::installer() const {
    QFile file(_installerFile);
    if (_installerFile.isEmpty() || !file.open(QIODevice::ReadOnly))
        return jsonResponse(ServiceReply::error(int(Status::NotFound), texts::noInstaller));
    return QHttpServerResponse("application/octet-stream", file.readAll());
}
