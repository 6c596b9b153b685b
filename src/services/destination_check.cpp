#include "services/destination_check.h"

#include <QCoroSignal>
#include <QHostInfo>

#include <memory>

#include "services/http_exchange.h"

namespace {

bool inRange(const QHostAddress &address, const char *network) {
    return address.isInSubnet(QHostAddress::parseSubnet(QString::fromLatin1(network)));
}

bool isLoopbackName(const QString &host) {
    return host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 ||
           reachOf(QHostAddress(host)) == AddressReach::loopback;
}

bool isSameOrigin(const QUrl &url, const QUrl &service) {
    const auto defaultPort = [](const QUrl &of) {
        return of.port(of.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0 ? 443
                                                                                              : 80);
    };
    return url.scheme().compare(service.scheme(), Qt::CaseInsensitive) == 0 &&
           url.host().compare(service.host(), Qt::CaseInsensitive) == 0 &&
           defaultPort(url) == defaultPort(service);
}

// QHostInfo answers through a callback; this turns it into a signal that can be awaited.
class HostLookup : public QObject {
    Q_OBJECT
public:
    explicit HostLookup(const QString &host) {
        QHostInfo::lookupHost(host, this, [this](const QHostInfo &info) { emit done(info); });
    }

signals:
    void done(const QHostInfo &info);
};

struct DeleteLater {
    void operator()(QObject *object) const { object->deleteLater(); }
};

} // namespace

AddressReach reachOf(const QHostAddress &address) {
    bool mapped = false;
    const quint32 ipv4 = address.toIPv4Address(&mapped);
    const QHostAddress plain = mapped ? QHostAddress(ipv4) : address;
    if (plain.isNull())
        return AddressReach::internal;
    if (plain.isLoopback())
        return AddressReach::loopback;
    static const char *const internalNetworks[] = {
        "0.0.0.0/8",     "10.0.0.0/8",     "100.64.0.0/10", "169.254.0.0/16",
        "172.16.0.0/12", "192.168.0.0/16", "224.0.0.0/4",   "240.0.0.0/4",
        "::/128",        "fc00::/7",       "fe80::/10",     "ff00::/8"};
    for (const char *network : internalNetworks)
        if (inRange(plain, network))
            return AddressReach::internal;
    return AddressReach::publicInternet;
}

QString destinationRefusal(const QUrl &url, const QList<QHostAddress> &addresses,
                           const QUrl &service) {
    if (isSameOrigin(url, service))
        return {};
    if (addresses.isEmpty())
        return QStringLiteral("no address for ") + url.host();
    const bool loopbackAllowed = isLoopbackName(service.host());
    for (const QHostAddress &address : addresses) {
        const AddressReach reach = reachOf(address);
        if (reach == AddressReach::loopback && loopbackAllowed)
            continue;
        if (reach != AddressReach::publicInternet)
            return QStringLiteral("refusing an address of this machine or its network: ") +
                   url.host() + QStringLiteral(" is ") + address.toString();
        if (url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) != 0)
            return QStringLiteral("refusing plain http outside the service: ") + url.host();
    }
    return {};
}

// Every address the name has is checked, not only the one connected to, and the connection is
// pinned to a checked one: a name whose answer changes between the check and Qt's own lookup
// (DNS rebinding) never leads the request anywhere unchecked.
QCoro::Task<CheckedDestination> checkDestination(QUrl url, QUrl service) {
    if (isSameOrigin(url, service))
        co_return CheckedDestination{};
    // Refused for its scheme or its literal address before anything waits.
    if (QString refusal = addressRefusal(url); !refusal.isEmpty())
        co_return CheckedDestination{std::move(refusal), std::nullopt};
    if (const QHostAddress literal(url.host()); !literal.isNull()) {
        QString refusal = destinationRefusal(url, {literal}, service);
        const std::optional<QHostAddress> pinned =
            refusal.isEmpty() ? std::optional(literal) : std::nullopt;
        co_return CheckedDestination{std::move(refusal), pinned};
    }
    // Resumed inside the lookup's signal: the object goes later, from the event loop.
    const std::unique_ptr<HostLookup, DeleteLater> lookup(new HostLookup(url.host()));
    const QHostInfo info = co_await qCoro(lookup.get(), &HostLookup::done);
    const QList<QHostAddress> addresses = info.addresses();
    QString refusal = destinationRefusal(url, addresses, service);
    if (!refusal.isEmpty())
        co_return CheckedDestination{std::move(refusal), std::nullopt};
    co_return CheckedDestination{{}, addresses.constFirst()};
}

void pinRequest(QNetworkRequest &request, const QHostAddress &address) {
    QUrl url = request.url();
    const QString name = url.host();
    request.setRawHeader(QByteArrayLiteral("Host"),
                         url.authority(QUrl::RemoveUserInfo | QUrl::FullyEncoded).toUtf8());
    // SNI and the certificate's name check use this name, not the address.
    request.setPeerVerifyName(name);
    // HTTP/2 would send the address as the request's authority instead of the Host header.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    url.setHost(address.toString());
    request.setUrl(url);
}

#include "destination_check.moc"
