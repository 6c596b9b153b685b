// What a hostile service names for the desktop to fetch never leads to the operator's machine or
// network: the address after resolution, every redirect, and the service's own origin.
#include <QCoroTask>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include "fake_service.h"
#include "services/avatar_source.h"
#include "services/destination_check.h"
#include "services/installer_download.h"

// Tests the rules that decide whether the desktop may fetch an address it was given, from the
// inside out. Tables drive reachOf and destinationRefusal first, with the resolved addresses
// supplied by the test so that no name is looked up. The real avatar and installer downloads then
// run against a counting listener on this machine, directly and through a redirect from a fake
// service, and the count has to stay at zero. The macro lets AddressReach travel in the QVariant
// cells of Qt Test's data tables.
Q_DECLARE_METATYPE(AddressReach)

namespace {

// A listener on every address of this machine that counts the connections that reach it.
class CountingListener {
public:
    // The server picks a free port itself, so port() means something only after this succeeds. A
    // client that gets through is counted and dropped unanswered: its download would fail anyway,
    // which makes the count the only evidence of contact.
    bool listen() {
        QObject::connect(&_server, &QTcpServer::newConnection, &_server, [this] {
            ++connections;
            delete _server.nextPendingConnection();
        });
        return _server.listen(QHostAddress::Any);
    }
    quint16 port() const { return _server.serverPort(); }

    // Rises only while an event loop runs, so a test has to wait before reading it.
    int connections = 0;

private:
    QTcpServer _server;
};

} // namespace

class TestDestinationCheck : public QObject {
    Q_OBJECT

private slots:
    void reach_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<AddressReach>("reach");
        const auto row = [](const char *address, AddressReach reach) {
            QTest::newRow(address) << QString::fromLatin1(address) << reach;
        };
        row("127.0.0.1", AddressReach::loopback);
        row("127.255.0.9", AddressReach::loopback);
        row("::1", AddressReach::loopback);
        // An IPv4 address in IPv6 dress is judged by the IPv4 part, here 127.0.0.1.
        row("::ffff:127.0.0.1", AddressReach::loopback);
        row("10.1.2.3", AddressReach::internal);
        row("172.16.0.1", AddressReach::internal);
        row("172.31.255.255", AddressReach::internal);
        row("192.168.1.1", AddressReach::internal);
        row("100.64.0.1", AddressReach::internal);
        row("100.127.255.255", AddressReach::internal);
        row("169.254.169.254", AddressReach::internal);
        // Internal rather than loopback: a service on loopback opens loopback targets, but never
        // this one.
        row("0.0.0.0", AddressReach::internal);
        row("::", AddressReach::internal);
        row("224.0.0.1", AddressReach::internal);
        row("255.255.255.255", AddressReach::internal);
        row("fc00::1", AddressReach::internal);
        row("fd12:3456::1", AddressReach::internal);
        row("fe80::1", AddressReach::internal);
        row("ff02::1", AddressReach::internal);
        row("::ffff:10.0.0.1", AddressReach::internal);
        row("::ffff:169.254.169.254", AddressReach::internal);
        row("8.8.8.8", AddressReach::publicInternet);
        row("172.32.0.1", AddressReach::publicInternet);
        row("100.128.0.1", AddressReach::publicInternet);
        row("2001:4860:4860::8888", AddressReach::publicInternet);
        row("::ffff:8.8.8.8", AddressReach::publicInternet);
    }
    void reach() {
        QFETCH(QString, address);
        QFETCH(AddressReach, reach);
        QCOMPARE(reachOf(QHostAddress(address)), reach);
    }

    void refusal_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QString>("service");
        QTest::addColumn<bool>("refused");
        const QString remote = QStringLiteral("https://service.example");
        const QString local = QStringLiteral("http://127.0.0.1:47800");
        QTest::newRow("https, public")
            << "https://cdn.example/a.png" << QStringList{"8.8.8.8"} << remote << false;
        QTest::newRow("http, public")
            << "http://cdn.example/a.png" << QStringList{"8.8.8.8"} << remote << true;
        // One bad address condemns the name, since the connection could use it.
        QTest::newRow("one of the names' addresses private")
            << "https://cdn.example/a.png" << QStringList{"8.8.8.8", "10.0.0.1"} << remote << true;
        // An empty list holds no bad address, yet has to be refused rather than pass for harmless.
        QTest::newRow("no address")
            << "https://cdn.example/a.png" << QStringList{} << remote << true;
        QTest::newRow("loopback, service remote")
            << "https://localhost:47801/x" << QStringList{"127.0.0.1"} << remote << true;
        // The ports differ, 47801 against 47800, so this passes because both ends are loopback,
        // not as the same origin.
        QTest::newRow("loopback, service local")
            << "http://127.0.0.1:47801/x" << QStringList{"127.0.0.1"} << local << false;
        QTest::newRow("private, service local")
            << "https://nas.lan/x" << QStringList{"192.168.1.2"} << local << true;
        // Scheme, host and port all equal the service's, so even a private address is accepted.
        // The next two rows change the port or the scheme and lose that exception.
        QTest::newRow("the service's origin") << "https://service.example/avatars/1.png"
                                              << QStringList{"10.0.0.1"} << remote << false;
        QTest::newRow("the service's host on another port")
            << "https://service.example:8443/x" << QStringList{"10.0.0.1"} << remote << true;
        QTest::newRow("the service's host over http")
            << "http://service.example/x" << QStringList{"10.0.0.1"} << remote << true;
    }
    void refusal() {
        QFETCH(QString, url);
        QFETCH(QStringList, addresses);
        QFETCH(QString, service);
        QFETCH(bool, refused);
        QList<QHostAddress> resolved;
        for (const QString &address : addresses)
            resolved << QHostAddress(address);
        // An empty text means allowed; only that is compared, so the wording stays free.
        QCOMPARE(!destinationRefusal(QUrl(url), resolved, QUrl(service)).isEmpty(), refused);
    }

    // The attacks: an avatar and an installer aimed at a listener on this machine, with the
    // service elsewhere. Not one connection reaches it, whatever spelling the address has.
    void localListenerIsNeverReached_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("avatar, loopback by number")
            << "http://127.0.0.1:%1/internal-admin/delete?all=1";
        QTest::newRow("avatar over https") << "https://127.0.0.1:%1/a.png";
        QTest::newRow("installer, loopback in hex") << "https://0x7f000001:%1/setup.exe";
        QTest::newRow("installer, localhost") << "https://localhost:%1/setup.exe";
    }
    // Both downloads run for each row, whichever one the row is named after. waitFor keeps the
    // event loop turning, so the listener could count a connection made meanwhile.
    void localListenerIsNeverReached() {
        QFETCH(QString, address);
        const QUrl service(QStringLiteral("https://service.example"));
        CountingListener listener;
        QVERIFY(listener.listen());
        const QUrl url(address.arg(listener.port()));
        QVERIFY(!QCoro::waitFor(AvatarSource::fetch(url, service)));
        QTemporaryDir folder;
        const DownloadOutcome download = QCoro::waitFor(
            downloadToFile(url, service, folder.filePath(QStringLiteral("setup.exe")), {}));
        QVERIFY(!download.completed);
        // Only time shows that no connection is on its way to the listener.
        QTest::qWait(100);
        QCOMPARE(listener.connections, 0);
    }

    // A redirect is checked where it leads, as the first address is. The service here is on
    // loopback, so this machine is reached through an address that is never allowed: the
    // unspecified one, which Linux connects to this machine.
    void redirectToThisMachineIsNeverFollowed_data() {
        QTest::addColumn<QString>("location");
        QTest::newRow("unspecified address") << "https://0.0.0.0:%1/setup.exe";
        QTest::newRow("unspecified, as one number") << "https://0:%1/setup.exe";
    }
    void redirectToThisMachineIsNeverFollowed() {
        QFETCH(QString, location);
        CountingListener listener;
        QVERIFY(listener.listen());
        FakeService service;
        // The port is known only at run time, hence the %1 in the rows.
        const QByteArray redirect = location.arg(listener.port()).toUtf8();
        ScriptedReply moved;
        // Writes the response by hand so that Location keeps the exact spelling of the row.
        moved.writeRaw = [redirect](QTcpSocket *socket) {
            socket->write("HTTP/1.1 302 Found\r\nLocation: " + redirect +
                          "\r\nContent-Length: 0\r\n\r\n");
        };
        service.script(QStringLiteral("/latest"), moved);
        QTemporaryDir folder;
        const DownloadOutcome download = QCoro::waitFor(downloadToFile(
            QUrl(service.baseUrl() + QStringLiteral("/latest")), QUrl(service.baseUrl()),
            folder.filePath(QStringLiteral("setup.exe")), {}));
        // Only time shows that no connection is on its way to the listener.
        QTest::qWait(100);
        QCOMPARE(listener.connections, 0);
        // Exactly one request proves the redirect was really served; without it, zero connections
        // could mean that the download never began.
        QCOMPARE(service.requests().size(), 1);
        QVERIFY(!download.completed);
        // The reason matters: a failed TLS handshake with the listener would also leave the
        // download incomplete.
        QVERIFY2(download.failure.contains(QStringLiteral("refusing an address of this machine")),
                 qPrintable(download.failure));
    }
};

QTEST_GUILESS_MAIN(TestDestinationCheck)
#include "tst_destination_check.moc"
