#include <QCoroTask>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "services/api_service.h"

// The desktop's proxy, as the environment names it (https_proxy, http_proxy), carries
// the client's requests to a service that is not on this machine: Qt's system proxy settings
// stay in force for every exchange.
class TestProxy : public QObject {
    Q_OBJECT

    QTcpServer proxy;
    QList<QByteArray> requestLines;
    const ApiService api{QStringLiteral("https://drovik.example")};

private slots:
    void initTestCase() {
        QVERIFY(proxy.listen(QHostAddress::LocalHost, 0));
        // A proxy that takes the request's first line and refuses to go on.
        connect(&proxy, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *client = proxy.nextPendingConnection()) {
                connect(client, &QTcpSocket::readyRead, client, [this, client] {
                    if (!client->canReadLine())
                        return;
                    requestLines << client->readLine().trimmed();
                    client->write("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
                    client->disconnectFromHost();
                });
                connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
            }
        });
        const QByteArray address = "http://127.0.0.1:" + QByteArray::number(proxy.serverPort());
        qputenv("https_proxy", address);
        qputenv("http_proxy", address);
        qunsetenv("no_proxy");
        qunsetenv("NO_PROXY");
    }
    // The version check first, as every start makes it, then a call with a body.
    void serviceCallsGoThroughTheProxy() {
        const QList<QByteArray> connect{"CONNECT drovik.example:443 HTTP/1.1"};
        QVERIFY(!QCoro::waitFor(api.checkUpdate()).success);
        QCOMPARE(requestLines, connect);
        QVERIFY(!QCoro::waitFor(api.autoLogin(QStringLiteral("stored-token"))).success);
        QCOMPARE(requestLines, connect + connect);
    }
};

QTEST_GUILESS_MAIN(TestProxy)
#include "tst_proxy.moc"
