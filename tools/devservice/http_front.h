#pragma once

#include <QHostAddress>
#include <QHttpServer>
#include <QString>
#include <QUrl>

#include "connection_limits.h"

class DevService;

// Puts the service on HTTP: one route per endpoint, JSON refusals for everything else, and the
// installer file that an offered update downloads.
class HttpFront {
public:
    static constexpr auto installerPath = "/downloads/drovik_setup.exe";

    // installerFile may be empty: the download then answers 404. Addresses the service hands
    // out lie under publicOrigin (scheme, host and port); when it is empty, under the address
    // listened on.
    HttpFront(DevService &service, QString installerFile, QUrl publicOrigin = {});
    HttpFront(const HttpFront &) = delete;
    HttpFront &operator=(const HttpFront &) = delete;

    // The port bound (a free one when port is 0), or 0 when listening failed.
    quint16 listen(const QHostAddress &address, quint16 port, const ConnectionLimits &limits = {});

private:
    QUrl installerUrl() const;
    QHttpServerResponse installer() const;

    DevService &_service;
    QString _installerFile;
    QUrl _origin;
    QHttpServer _server;
};
