#include <QCoroTask>
#include <QTcpServer>
#include <QTest>

#include "fake_service.h"
#include "services/avatar_source.h"

Q_DECLARE_METATYPE(ScriptedReply)

class TestAvatarSource : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeService> service;

private slots:
    void init() { service = std::make_unique<FakeService>(); }

    void fetch_data() {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<bool>("fetched"); // the body comes back as the picture's bytes

        const QByteArray atLimit(AvatarSource::bodyLimit, 'p');
        QTest::newRow("picture") << ScriptedReply{200, "png", "image/png", 0, {}} << true;
        // Larger than a service reply may be: the picture has a limit of its own.
        QTest::newRow("picture at its limit")
            << ScriptedReply{200, atLimit, "image/png", 0, {}} << true;
        QTest::newRow("one byte over the limit")
            << ScriptedReply{200, atLimit + 'p', "image/png", 0, {}} << false;
        // An error page or a redirect may well carry a picture; it is not the operator's.
        QTest::newRow("error page") << ScriptedReply{404, "png", "image/png", 0, {}} << false;
        QTest::newRow("redirect") << ScriptedReply{302, "png", "image/png", 0, {}} << false;
    }
    void fetch() {
        QFETCH(ScriptedReply, reply);
        QFETCH(bool, fetched);
        service->script("/avatar.png", reply);
        const std::optional<QByteArray> bytes = QCoro::waitFor(AvatarSource::fetch(
            QUrl(service->baseUrl() + "/avatar.png"), QUrl(service->baseUrl())));
        QCOMPARE(bytes.has_value(), fetched);
        if (fetched)
            QCOMPARE(*bytes, reply.body);
        QCOMPARE(service->requests().size(), 1);
    }

    void failedExchangeYieldsNothing() {
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost);
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/avatar.png").arg(closed.serverPort()));
        closed.close();
        QVERIFY(!QCoro::waitFor(AvatarSource::fetch(url, QUrl(service->baseUrl()))));
    }
};

QTEST_GUILESS_MAIN(TestAvatarSource)
#include "tst_avatar_source.moc"
