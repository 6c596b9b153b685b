/*
 * Runs ApiService against a FakeService that answers with oversized, slow, truncated, malformed or
 * redirecting replies, and checks the result the caller gets. The helpers build raw HTTP bytes, or
 * a callback that writes them over time, and each data row pairs such a reply with the expected
 * beginning of the result's text. The first test also measures how long the call took and how long
 * the event loop stood still. The second sets up another service as a redirect target and checks
 * that it receives no request.
 */
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <memory>
#include <optional>

#include "event_loop_gauge.h"
#include "fake_service.h"
#include "json_literal.h"
#include "services/api_service.h"
#include "services/http_exchange.h"
#include "streamed_reply.h"

// Test data columns are stored by metatype, and this lets a ScriptedReply be one. The macro
// specialises a global template, so it has to stay outside the unnamed namespace.
Q_DECLARE_METATYPE(ScriptedReply)

namespace {

constexpr qsizetype fiftyMegabytes = 50 * 1024 * 1024;

// How long the event loop may stand still while a hostile reply arrives. The Windows build is
// tested under Wine, whose socket layer adds work of its own while 50 MB arrive and sometimes
// took the loop just past half a second; the bound there is a second, on Linux half one.
#ifdef Q_OS_WIN
constexpr qint64 stillLimitMs = 1000;
#else
constexpr qint64 stillLimitMs = 500;
#endif

// `extra` is spliced in between complete header lines, so a non-empty value must end with its own
// line break, as the one in deflatedReply() does. The final blank line is added here.
QByteArray headersFor(std::optional<qsizetype> contentLength, const QByteArray &extra = {}) {
    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n" + extra;
    head += contentLength ? "Content-Length: " + QByteArray::number(*contentLength)
                          : QByteArray("Connection: close");
    return head + "\r\n\r\n";
}

// The headers at once, then the body one byte per second.
ScriptedReply trickled(const QByteArray &body) {
    ScriptedReply reply;
    // The body is captured by value because the callback runs after this function has returned.
    reply.writeRaw = [body](QTcpSocket *socket) {
        socket->write(headersFor(body.size()));
        // The count is shared because the timer's lambda is not mutable and could not advance a
        // plain copy. The timer is a child of the socket, so the dripping stops when the socket is
        // destroyed.
        auto sent = std::make_shared<qsizetype>(0);
        auto *drip = new QTimer(socket);
        QObject::connect(drip, &QTimer::timeout, socket, [socket, body, sent] {
            if (*sent < body.size())
                socket->write(body.mid((*sent)++, 1));
        });
        // The 18 bytes of {"username":"neo"} need 18 seconds, well past the 5000 ms in the
        // expected text. Since something arrives every second, only a limit on the whole exchange
        // ends the call in time, not one that restarts with each byte.
        drip->start(1000);
    };
    return reply;
}

// Headers that announce the given length (or none: the body ends when the connection does),
// then the body as given.
ScriptedReply hangingUp(std::optional<qsizetype> announced, const QByteArray &body) {
    return streamedReply(headersFor(announced) + body);
}

// A zlib stream (Qt's compressed form without its length prefix).
QByteArray deflated(const QByteArray &data) {
    return qCompress(data).mid(4);
}

// A zlib stream ends with its checksum. Inverting the last byte always changes it while the
// compressed data before it stays intact, so only the final check can fail.
QByteArray brokenChecksum(const QByteArray &data) {
    QByteArray stream = deflated(data);
    stream.back() = char(~stream.back());
    return stream;
}

// The announced length counts the compressed bytes, not the text they unpack to.
QByteArray deflatedReply(const QByteArray &body) {
    return headersFor(body.size(), "Content-Encoding: deflate\r\n") + body;
}

// nested(2) gives [[]]. At a depth of 100000 the text is 200000 bytes, far below the size limit,
// so it is the depth that gets refused.
QByteArray nested(int depth) {
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

// A profile of the given size in bytes.
QByteArray bigText(qsizetype size = fiftyMegabytes) {
    QByteArray body = jsonLiteral("{'username':'neo','motd':'");
    // Two bytes are kept back for the closing quote and brace, which makes the total exact: for
    // size 100, 26 opening bytes, 72 letters and 2 closing ones. The rows on either side of
    // replyBodyLimit depend on this.
    body += QByteArray(size - body.size() - 2, 'a');
    return body + "\"}";
}

QByteArray bigList() {
    QByteArray body = "[0";
    body.reserve(fiftyMegabytes);
    // Grows from two bytes in steps of two up to 52428798, which makes 26214399 zeros: a great
    // many small values, where bigText() has one long string.
    while (body.size() < fiftyMegabytes - 2)
        body += ",0";
    return body + ']';
}

} // namespace

class TestHostileService : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeService> service;
    // Declared after the service, so the client is destroyed first when the test object goes.
    std::unique_ptr<ApiService> api;

private slots:
    void init() {
        // Runs before every data row, so no script or recorded request carries over. The service
        // comes first because the client needs its address.
        service = std::make_unique<FakeService>();
        api = std::make_unique<ApiService>(service->baseUrl());
    }

    // Whatever the service does, the call ends within its deadline in a result whose text form
    // begins as given, and the event loop keeps turning meanwhile.
    void endsInTimeAndStaysResponsive_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("expected"); // the beginning of the result's text form

        const QString login = "/login", update = "/system/check_update";
        // Left open at the end: a row appends the exact reason where it is fixed, or uses the
        // prefix alone where the wording is not checked.
        const QString networkFailure = "{success: false, error: СЕТЕВОЙ СБОЙ: ";
        const QString tooLarge = "reply larger than 1048576 bytes}";
        const QString tooSlow = "no complete reply within 5000 ms}";

        QTest::newRow("50 MB of text")
            << login << hangingUp(fiftyMegabytes, bigText()) << networkFailure + tooLarge;
        QTest::newRow("50 MB of numbers")
            << login << hangingUp(fiftyMegabytes, bigList()) << networkFailure + tooLarge;
        // With no announced length, the excess can be noticed only by counting the bytes as they
        // arrive.
        QTest::newRow("50 MB without a length")
            << login << hangingUp(std::nullopt, bigList()) << networkFailure + tooLarge;
        // Only three bytes of body are sent, so the refusal has to rest on the announced length.
        QTest::newRow("50 MB announced, little sent")
            << login << hangingUp(fiftyMegabytes, "[0,") << networkFailure + tooLarge;
        QTest::newRow("50 MB of headers")
            << login
            << streamedReply("HTTP/1.1 200 OK\r\nX-Padding: " + QByteArray(fiftyMegabytes, 'a') +
                             "\r\nContent-Length: 2\r\n\r\n{}")
            << networkFailure;
        // The compressed length is within the limit, so the reply is refused only when it is
        // unpacked.
        QTest::newRow("50 MB deflated to 50 kB")
            << login << streamedReply(deflatedReply(deflated(bigText())))
            << networkFailure + "Decompression failed";
        QTest::newRow("deflated, broken checksum")
            << login
            << streamedReply(deflatedReply(brokenChecksum(jsonLiteral("{'username':'neo'}"))))
            << networkFailure + "Decompression failed";
        // Together with the next row this pins the limit as inclusive: exactly replyBodyLimit
        // bytes pass, one more is refused.
        QTest::newRow("largest accepted reply")
            << login << ScriptedReply::json(200, bigText(replyBodyLimit))
            << "{success: true, data: {username: neo, motd: aaa";
        QTest::newRow("one byte more")
            << login << ScriptedReply::json(200, bigText(replyBodyLimit + 1))
            << networkFailure + tooLarge;
        QTest::newRow("50 MB version") << update << hangingUp(fiftyMegabytes, bigText())
                                       << "{success: false, error: " + tooLarge;
        QTest::newRow("one byte per second")
            << login << trickled(jsonLiteral("{'username':'neo'}")) << networkFailure + tooSlow;
        QTest::newRow("version one byte per second")
            << update << trickled(jsonLiteral("{'latest_version':'1.0.0'}"))
            << "{success: false, error: " + tooSlow;
        QTest::newRow("empty body")
            << login << ScriptedReply::json(200, {}) << networkFailure + "invalid JSON: no value}";
        QTest::newRow("closed mid-body")
            << login << hangingUp(100, jsonLiteral("{'username':'neo','level':3}"))
            << networkFailure;
        // In this and the next three rows the JSON is well formed but a string is not valid UTF-8.
        // The reply has to be refused as a whole, not accepted with the bad bytes replaced.
        QTest::newRow("stray continuation byte")
            << login << ScriptedReply::json(200, "{\"username\":\"ne\x80o\"}") << networkFailure;
        QTest::newRow("overlong slash")
            << login << ScriptedReply::json(200, "{\"username\":\"\xc0\xaf\"}") << networkFailure;
        QTest::newRow("encoded surrogate")
            << login << ScriptedReply::json(200, "{\"username\":\"\xed\xa0\x80\"}")
            << networkFailure;
        // E2 82 begins a three-byte character that the closing quote cuts short. Even with status
        // 401 the result is a network failure, not the service's own error.
        QTest::newRow("cut-off sequence in error")
            << login << ScriptedReply::json(401, "{\"error\":\"\xe2\x82\"}") << networkFailure;
        QTest::newRow("100 000 levels")
            << login << ScriptedReply::json(200, nested(100000)) << networkFailure;
        QTest::newRow("100 000 levels in error")
            << login << ScriptedReply::json(401, "{\"error\":" + nested(100000) + "}")
            << networkFailure;
        // Beyond the range of a double: the JSON facility refuses the number.
        QTest::newRow("level 1e400")
            << login << ScriptedReply::json(200, jsonLiteral("{'username':'neo','level':1e400}"))
            << networkFailure + "invalid JSON: illegal number}";
        // From here on the values have unexpected types yet are valid JSON, and they reach the
        // result unchanged instead of being refused or turned into strings.
        QTest::newRow("first_name an object")
            << login
            << ScriptedReply::json(200, jsonLiteral("{'username':'neo','first_name':{'a':[1]}}"))
            << "{success: true, data: {username: neo, first_name: {a: [1]}}}";
        QTest::newRow("error an object")
            << login << ScriptedReply::json(401, jsonLiteral("{'error':{'code':7}}"))
            << "{success: false, error: {code: 7}}";
        QTest::newRow("error a number")
            << login << ScriptedReply::json(401, jsonLiteral("{'error':-4.5}"))
            << "{success: false, error: -4.5}";
        QTest::newRow("error a whole number")
            << login << ScriptedReply::json(401, jsonLiteral("{'error':42}"))
            << "{success: false, error: 42}";
    }
    void endsInTimeAndStaysResponsive() {
        QFETCH(QString, path);
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, expected);
        service->script(path, reply);

        EventLoopGauge gauge;
        QElapsedTimer clock;
        clock.start();
        // waitFor() spins an event loop until the call finishes, so the gauge can observe the loop
        // meanwhile. Gauge and clock must both be started before it.
        const ApiResult result =
            QCoro::waitFor(path == "/login" ? api->login("neo", "key") : api->checkUpdate());
        const qint64 elapsed = clock.elapsed();
        const qint64 gap = gauge.largestGapMs();

        QVERIFY2(result.toMapText().startsWith(expected), qPrintable(result.toMapText().left(300)));
        // A success must carry data and a failure a real error, neither null nor undefined,
        // whatever the text form shows.
        QVERIFY(result.success ? !result.data.isUndefined()
                               : !result.error.isNull() && !result.error.isUndefined());
        QVERIFY2(elapsed < ApiService::requestDeadline.count() + 500,
                 qPrintable(QString::number(elapsed)));
        QVERIFY2(gap < stillLimitMs,
                 qPrintable(QStringLiteral("the loop stood still for %1 ms").arg(gap)));
    }

    // A redirect is a refusal like any status other than 200: following it would send the
    // credentials on to wherever the reply points.
    void redirectsAreRefusals_data() {
        QTest::addColumn<int>("status");
        for (int status : {301, 302, 303, 307, 308})
            QTest::addRow("%d", status) << status;
    }
    void redirectsAreRefusals() {
        QFETCH(int, status);
        FakeService elsewhere;
        // The target would accept the login, so a followed redirect would show up as a success
        // instead of the error "moved".
        elsewhere.script("/login", ScriptedReply::json(200, jsonLiteral("{'username':'neo'}")));
        const QByteArray body = jsonLiteral("{'error':'moved'}");
        service->script(
            "/login", streamedReply("HTTP/1.1 " + QByteArray::number(status) +
                                    " Moved\r\nLocation: " + elsewhere.baseUrl().toUtf8() +
                                    "/login\r\nContent-Type: application/json\r\nContent-Length: " +
                                    QByteArray::number(body.size()) + "\r\n\r\n" + body));

        const ApiResult result = QCoro::waitFor(api->login("neo", "secret"));
        QCOMPARE(result.toMapText(), QString("{success: false, error: moved}"));
        // Checked apart from the result, since a request sent there would already have carried the
        // credentials.
        QVERIFY(elsewhere.requests().isEmpty());
    }
};

// Needs an event loop but no windows, so the test runs without a display.
QTEST_GUILESS_MAIN(TestHostileService)
#include "tst_hostile_service.moc"
