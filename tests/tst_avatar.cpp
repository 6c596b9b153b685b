#include <QNetworkProxy>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>
#include <memory>

#include "console/avatar_box.h"
#include "fake_service.h"
#include "png_bytes.h"
#include "streamed_reply.h"

Q_DECLARE_METATYPE(ScriptedReply)

namespace {

constexpr qsizetype fiftyMegabytes = 50 * 1024 * 1024;

QImage sample() {
    QImage image(80, 60, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

ScriptedReply png(const QByteArray &bytes) {
    return {200, bytes, "image/png", 0, {}};
}

ScriptedReply rawPng(const QByteArray &body) {
    return streamedReply("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                         QByteArray::number(body.size()) + "\r\n\r\n" + body);
}

ScriptedReply redirectTo(const QString &location) {
    return streamedReply("HTTP/1.1 302 Found\r\nLocation: " + location.toUtf8() +
                         "\r\nContent-Length: 0\r\n\r\n");
}

// A small file that declares an image far larger, decoded, than the box allows (81 MB), yet
// within what the image facility would allocate unasked.
QByteArray decompressionBomb() {
    QImage image(4500, 4500, QImage::Format_RGB32);
    image.fill(0);
    return pngOf(image);
}

} // namespace

class TestAvatar : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeService> service;
    std::unique_ptr<FakeService> elsewhere;
    // The proxy in rows whose address is not loopback: an attempt to reach that host lands here
    // instead of on the network.
    std::unique_ptr<QTcpServer> trap;
    qint64 sent = 0; // by the fake, in the current row

private slots:
    void initTestCase() {
        service = std::make_unique<FakeService>();
        elsewhere = std::make_unique<FakeService>();
        elsewhere->script("/avatar.png", png(pngOf(sample())));
    }
    void init() {
        trap = std::make_unique<QTcpServer>();
        QVERIFY(trap->listen(QHostAddress::LocalHost));
        service->clearRequests();
        elsewhere->clearRequests();
        sent = 0;
    }
    void cleanup() { QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy)); }

    void fetch_data() {
        QTest::addColumn<QString>("url"); // relative: on the fake service
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("warning"); // what the refusal says, when something does

        const QByteArray picture = pngOf(sample());
        QTest::newRow("picture") << "/avatar.png" << png(picture) << true << QString();
        // Larger than a service reply may be, within the picture's own limit.
        QTest::newRow("1.5 MB picture")
            << "/avatar.png" << rawPng(picture + QByteArray(1536 * 1024, '\0')) << true
            << QString();
        QTest::newRow("redirect") << "/avatar.png"
                                  << redirectTo(elsewhere->baseUrl() + "/avatar.png") << false
                                  << QString();
        QTest::newRow("plain http elsewhere")
            << "http://192.0.2.1/avatar.png" << ScriptedReply() << false << QString();
        // A picture the decoder would take, with 50 MB after its end.
        QTest::newRow("50 MB body")
            << "/avatar.png" << rawPng(picture + QByteArray(fiftyMegabytes, '\0')) << false
            << QString();
        QTest::newRow("decompression bomb") << "/avatar.png" << png(decompressionBomb()) << false
                                            << "exceeds the current allocation limit";
    }
    void fetch() {
        QFETCH(QString, url);
        QFETCH(ScriptedReply, reply);
        QFETCH(bool, shown);
        QFETCH(QString, warning);
        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        if (reply.writeRaw) {
            // Counts what leaves the fake before the client hangs up.
            const auto write = reply.writeRaw;
            reply.writeRaw = [write, this](QTcpSocket *socket) {
                write(socket);
                connect(socket, &QTcpSocket::bytesWritten, socket,
                        [this](qint64 bytes) { sent += bytes; });
            };
        }
        service->script("/avatar.png", reply);
        const bool onService = url.startsWith('/');
        if (!onService)
            QNetworkProxy::setApplicationProxy(
                QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", trap->serverPort()));

        AvatarBox box(onService ? service->baseUrl() + url : url, QUrl(service->baseUrl()));
        // An address refused for its scheme and host is refused before anything goes out.
        QCOMPARE(box.isLoading(), onService);
        QTRY_VERIFY_WITH_TIMEOUT(!box.isLoading(), 15000);
        QCOMPARE(box.hasPicture(), shown);

        QCOMPARE(elsewhere->requests().size(), 0);
        QVERIFY(!trap->hasPendingConnections());
        QVERIFY2(sent < fiftyMegabytes / 2, qPrintable(QString::number(sent)));
        if (onService) {
            QCOMPARE(service->requests().size(), 1);
            QCOMPARE(service->requests().first().method, QByteArray("GET"));
            QVERIFY(service->requests().first().header("Content-Type").isEmpty());
        }
    }
};

QTEST_MAIN(TestAvatar)
#include "tst_avatar.moc"
