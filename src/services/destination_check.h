#pragma once

#include <QCoroTask>
#include <QHostAddress>
#include <QList>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <optional>

// Where the desktop may fetch what the service names (the avatar, the installer): the service's
// own origin, or over https an address of the public internet, so that a hostile service cannot
// make the desktop reach the operator's machine or network. Loopback only while the service
// itself is there (the dev service, tests).

enum class AddressReach { publicInternet, loopback, internal };

// Loopback; internal: link-local, private (RFC 1918, ULA, CGNAT), unspecified, multicast,
// reserved, and the IPv4-mapped forms of all of them.
AddressReach reachOf(const QHostAddress &address);

// Why `url`, whose host resolved to `addresses`, may not be fetched while the service is at
// `service`; empty when it may.
QString destinationRefusal(const QUrl &url, const QList<QHostAddress> &addresses,
                           const QUrl &service);

struct CheckedDestination {
    QString refusal;                    // empty when the fetch may go ahead
    std::optional<QHostAddress> pinned; // the checked address to connect to, if not the service
};

// Resolves the host and checks the destination while the service is at `service`.
QCoro::Task<CheckedDestination> checkDestination(QUrl url, QUrl service);

// Makes the request connect to the checked address, under the original name for the Host header
// and the certificate.
void pinRequest(QNetworkRequest &request, const QHostAddress &address);
