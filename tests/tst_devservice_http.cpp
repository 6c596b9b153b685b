// The dev service over HTTP: the client's own service calls against it, refusals of requests
// that do not fit, the installer download, and the built program with its options.

#include <QCoroTask>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include "bounded_tcp_server.h"
#include "devservice_fixture.h"
#include "http_front.h"
#include "password_hash.h"
#include "service_texts.h"
#include "services/api_service.h"

namespace {

struct RawReply {
    int status = 0;
    QByteArray contentType;
    QByteArray allow;
    QByteArray body;
};

RawReply rawRequest(const QByteArray &method, const QUrl &url, const QByteArray &body = {}) {
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    QNetworkReply *reply = manager.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    RawReply raw;
    if (reply->isFinished()) {
        raw.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        raw.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        raw.allow = reply->rawHeader("Allow");
        raw.body = reply->readAll();
    }
    delete reply;
    return raw;
}

QString errorText(const QByteArray &body) {
    return QJsonDocument::fromJson(body).object().value(QStringLiteral("error")).toString();
}

OrderedJsonFields registrationFields(const QString &login) {
    const QJsonObject body = registrationBody(login);
    OrderedJsonFields fields;
    for (const char *key :
         {"login", "password", "first_name", "last_name", "birth_date", "telegram"})
        fields.append({QString::fromLatin1(key), body.value(QLatin1String(key))});
    return fields;
}

// The service on HTTP at a free loopback port, reached by the client's ApiService.
struct ServedFixture : DevServiceFixture {
    std::unique_ptr<HttpFront> front;
    QString baseUrl;

    bool serve(const QString &latestVersion = QStringLiteral("1.0.0"),
               const QString &installer = {}) {
        if (!start(latestVersion))
            return false;
        front = std::make_unique<HttpFront>(*service, installer);
        const quint16 port = front->listen(QHostAddress::LocalHost, 0);
        baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(port);
        ApiService::setBaseUrl(baseUrl);
        return port != 0;
    }
};

} // namespace

class TestDevServiceHttp : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void clientRegistersVerifiesAndLogsIn();
    void clientSeesRefusalsInItsOwnTerms();
    void requestsThatDoNotFitAreRefusedWithJson_data();
    void requestsThatDoNotFitAreRefusedWithJson();
    void offeredUpdateServesInstaller();
    void versionCheckAnswersWhileDigestsRun();
    void oversizedRequestIsRefusedOnItsHead_data();
    void oversizedRequestIsRefusedOnItsHead();
    void clientSeesWhenToRetry();

    void programSetsLevels();
    void programServesOnLoopbackWithClientVersion();

private:
    std::unique_ptr<ServedFixture> f;
};

void TestDevServiceHttp::initTestCase() {
    QLoggingCategory::setFilterRules(QStringLiteral("drovik.devservice.info=false"));
}

void TestDevServiceHttp::init() {
    f = std::make_unique<ServedFixture>();
    QVERIFY(f->serve());
}

void TestDevServiceHttp::clientRegistersVerifiesAndLogsIn() {
    const ApiResult registered =
        QCoro::waitFor(ApiService::registerUser(registrationFields("alice")));
    QVERIFY2(registered.success, qPrintable(registered.toMapText()));
    const QByteArray secret =
        secretOfEnrolmentUri(registered.data[QStringLiteral("totp_uri")].toString());
    QCOMPARE(secret.size(), 20);

    const ApiResult verified =
        QCoro::waitFor(ApiService::verifyRegister(QStringLiteral(" Alice"), f->codeNow(secret)));
    QVERIFY2(verified.success, qPrintable(verified.toMapText()));
    QCOMPARE(verified.data[QStringLiteral("username")].toString(), QStringLiteral("alice"));
    QVERIFY(!verified.data[QStringLiteral("token")].toString().isEmpty());

    // The first log-in step sends no code; the client moves on only on this exact text.
    const ApiResult firstStep = QCoro::waitFor(
        ApiService::login(QStringLiteral("ALICE "), QStringLiteral("correct horse")));
    QVERIFY(!firstStep.success);
    QCOMPARE(firstStep.error.toString(), QStringLiteral("ТРЕБУЕТСЯ КОД 2FA"));

    // The enrolment code is spent; the log-in takes the authenticator's next one.
    f->now = f->now.addSecs(totp::stepSeconds);
    const ApiResult secondStep = QCoro::waitFor(ApiService::login(
        QStringLiteral("ALICE "), QStringLiteral("correct horse"), f->codeNow(secret)));
    QVERIFY2(secondStep.success, qPrintable(secondStep.toMapText()));
    const QString token = secondStep.data[QStringLiteral("token")].toString();
    QVERIFY(!token.isEmpty());

    const ApiResult again = QCoro::waitFor(ApiService::autoLogin(token));
    QVERIFY2(again.success, qPrintable(again.toMapText()));
    QCOMPARE(again.data[QStringLiteral("first_name")].toString(), QStringLiteral("Алиса"));

    // A bare name signs for nobody: the client's request carries the token.
    const ApiResult unproven = QCoro::waitFor(ApiService::post(
        QStringLiteral("legal/accept"), {{QStringLiteral("username"), QStringLiteral("alice")}}));
    QVERIFY(!unproven.success);
    QCOMPARE(unproven.error.toString(), texts::unknownToken);
    const ApiResult accepted =
        QCoro::waitFor(ApiService::acceptLegal(QStringLiteral("alice"), token));
    QVERIFY2(accepted.success, qPrintable(accepted.toMapText()));
    const ApiResult afterAcceptance = QCoro::waitFor(ApiService::autoLogin(token));
    QCOMPARE(afterAcceptance.data[QStringLiteral("legal_accepted")], QJsonValue(true));

    const ApiResult update = QCoro::waitFor(ApiService::checkUpdate());
    QVERIFY2(update.success, qPrintable(update.toMapText()));
    QCOMPARE(update.data[QStringLiteral("latest_version")].toString(), QStringLiteral("1.0.0"));
}

void TestDevServiceHttp::clientSeesRefusalsInItsOwnTerms() {
    QVERIFY(QCoro::waitFor(ApiService::registerUser(registrationFields("alice"))).success);
    const ApiResult duplicate =
        QCoro::waitFor(ApiService::registerUser(registrationFields("alice")));
    QVERIFY(!duplicate.success);
    QCOMPARE(duplicate.error.toString(), texts::loginTaken);

    const ApiResult wrongKey =
        QCoro::waitFor(ApiService::login(QStringLiteral("alice"), QStringLiteral("wrong horse")));
    QCOMPARE(wrongKey.error.toString(), texts::wrongCredentials);
    const ApiResult wrongCode = QCoro::waitFor(
        ApiService::verifyRegister(QStringLiteral("alice"), QStringLiteral("000000")));
    // One chance in a million that 000000 is the right code; then there is nothing to refuse.
    if (wrongCode.success)
        QSKIP("000000 happened to be the current code");
    QCOMPARE(wrongCode.error.toString(), texts::wrongCode);
    const ApiResult unknownToken = QCoro::waitFor(ApiService::autoLogin(QStringLiteral("forged")));
    QCOMPARE(unknownToken.error.toString(), texts::unknownToken);
}

void TestDevServiceHttp::requestsThatDoNotFitAreRefusedWithJson_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QByteArray>("allow");
    QTest::newRow("broken JSON") << QByteArray("POST") << "/login" << QByteArray("{\"login\":")
                                 << 400 << texts::notAnObject << QByteArray();
    QTest::newRow("no body") << QByteArray("POST") << "/register" << QByteArray() << 400
                             << texts::notAnObject << QByteArray();
    QTest::newRow("wrong type") << QByteArray("POST") << "/auto_login"
                                << QByteArray(R"({"token":["x"]})") << 400
                                << texts::notText.arg("token") << QByteArray();
    QTest::newRow("GET on a POST endpoint")
        << QByteArray("GET") << "/register/verify" << QByteArray() << 405 << texts::methodNotAllowed
        << QByteArray("POST");
    QTest::newRow("POST on the update check")
        << QByteArray("POST") << "/system/check_update" << QByteArray("{}") << 405
        << texts::methodNotAllowed << QByteArray("GET");
    QTest::newRow("unknown path") << QByteArray("POST") << "/logout" << QByteArray("{}") << 404
                                  << texts::unknownEndpoint << QByteArray();
    QTest::newRow("path beyond an endpoint")
        << QByteArray("POST") << "/login/extra" << QByteArray("{}") << 404 << texts::unknownEndpoint
        << QByteArray();
    QTest::newRow("no installer") << QByteArray("GET") << HttpFront::installerPath << QByteArray()
                                  << 404 << texts::noInstaller << QByteArray();
}

void TestDevServiceHttp::requestsThatDoNotFitAreRefusedWithJson() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, error);
    QFETCH(QByteArray, allow);
    const RawReply reply = rawRequest(method, QUrl(f->baseUrl + path), body);
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.contentType, QByteArray("application/json"));
    QCOMPARE(errorText(reply.body), error);
    QCOMPARE(reply.allow, allow);
}

void TestDevServiceHttp::offeredUpdateServesInstaller() {
    QTemporaryDir offered;
    const QString installer = offered.filePath(QStringLiteral("setup.exe"));
    QByteArray content(300 * 1024, '\0');
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = char(i * 7);
    QFile file(installer);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    file.close();
    f = std::make_unique<ServedFixture>();
    QVERIFY(f->serve(QStringLiteral("2.0.0"), installer));

    const ApiResult update = QCoro::waitFor(ApiService::checkUpdate());
    QVERIFY2(update.success, qPrintable(update.toMapText()));
    QCOMPARE(update.data[QStringLiteral("latest_version")].toString(), QStringLiteral("2.0.0"));
    const QString url = update.data[QStringLiteral("download_url")].toString();
    QCOMPARE(url, f->baseUrl + QLatin1String(HttpFront::installerPath));

    const RawReply download = rawRequest("GET", QUrl(url));
    QCOMPARE(download.status, 200);
    QCOMPARE(download.body, content);

    // A request without a Host header still learns a download address that works.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, QUrl(f->baseUrl).port());
    QVERIFY(socket.waitForConnected(5000));
    socket.write("GET /system/check_update HTTP/1.0\r\n\r\n");
    QByteArray answer;
    // The service runs on this thread: wait with the event loop turning.
    QTRY_VERIFY_WITH_TIMEOUT((answer += socket.readAll()).contains('}'), 5000);
    const QJsonObject hostless =
        QJsonDocument::fromJson(answer.mid(answer.indexOf("\r\n\r\n") + 4)).object();
    QCOMPARE(hostless.value(QStringLiteral("download_url")).toString(), url);
}

void TestDevServiceHttp::versionCheckAnswersWhileDigestsRun() {
    // Every key check waits until the test lets it go; the release is sure even on failure, or
    // the service's end would wait for the held digest for ever.
    auto gate = std::make_shared<QSemaphore>();
    struct Release {
        std::shared_ptr<QSemaphore> gate;
        ~Release() { gate->release(100); }
    } release{gate};
    f = std::make_unique<ServedFixture>();
    f->settings.verifyKey = [gate](const QString &key, const QString &stored) {
        gate->acquire();
        return password_hash::verify(key, stored);
    };
    QVERIFY(f->serve());
    QVERIFY(QCoro::waitFor(ApiService::registerUser(registrationFields("alice"))).success);

    QCoro::Task<ApiResult> loggingIn =
        ApiService::login(QStringLiteral("alice"), QStringLiteral("correct horse"));
    QCoro::Task<ApiResult> guessing =
        ApiService::login(QStringLiteral("bob"), QStringLiteral("wrong horse"));
    QTRY_COMPARE(*f->keyChecks, 2); // both digests have started and are held
    const ApiResult update = QCoro::waitFor(ApiService::checkUpdate());
    QVERIFY2(update.success, qPrintable(update.toMapText()));
    const ApiResult token = QCoro::waitFor(ApiService::autoLogin(QStringLiteral("forged")));
    QCOMPARE(token.error.toString(), texts::unknownToken);
    QVERIFY(!loggingIn.isReady());
    QVERIFY(!guessing.isReady());

    gate->release(2);
    const ApiResult loggedIn = QCoro::waitFor(std::move(loggingIn));
    QVERIFY2(loggedIn.success, qPrintable(loggedIn.toMapText()));
    QCOMPARE(QCoro::waitFor(std::move(guessing)).error.toString(), texts::wrongCredentials);
}

void TestDevServiceHttp::oversizedRequestIsRefusedOnItsHead_data() {
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    const QByteArray start = "POST /register HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    QTest::newRow("a gigabyte declared")
        << start + "Content-Type: application/json\r\nContent-Length: 1073741824\r\n\r\n"
        << 413 << texts::bodyTooLarge;
    QTest::newRow("one byte over")
        << start + "Content-Length: " + QByteArray::number(DevService::maxBodyBytes + 1) +
               "\r\n\r\n"
        << 413 << texts::bodyTooLarge;
    QTest::newRow("length in capitals") << start + "CONTENT-LENGTH:99999999\r\n\r\n"
                                        << 413 << texts::bodyTooLarge;
    QTest::newRow("two lengths") << start + "Content-Length: 2\r\nContent-Length: 3\r\n\r\n"
                                 << 400 << texts::notAnObject;
    QTest::newRow("chunked") << start + "Transfer-Encoding: chunked\r\n\r\n"
                             << 411 << texts::lengthRequired;
    QTest::newRow("head without end")
        << start + "X-Padding: " + QByteArray(BoundedTcpServer::maxHeadBytes, 'a') << 431
        << texts::headTooLarge;
    QTest::newRow("after a good request on the same connection")
        << "GET /system/check_update HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" + start +
               "Content-Length: 70000\r\n\r\n"
        << 413 << texts::bodyTooLarge;
}

void TestDevServiceHttp::oversizedRequestIsRefusedOnItsHead() {
    QFETCH(QByteArray, head);
    QFETCH(int, status);
    QFETCH(QString, error);
    // Only the head is sent: the refusal cannot have waited for a body.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, QUrl(f->baseUrl).port());
    QVERIFY(socket.waitForConnected(5000));
    socket.write(head);
    QByteArray answer;
    QTRY_VERIFY_WITH_TIMEOUT(
        (answer += socket.readAll(), socket.state() == QAbstractSocket::UnconnectedState), 10000);
    const qsizetype last = answer.lastIndexOf("HTTP/1.1 ");
    QVERIFY2(last >= 0, answer.constData());
    QVERIFY2(answer.mid(last).startsWith("HTTP/1.1 " + QByteArray::number(status) + ' '),
             answer.constData());
    QVERIFY(answer.contains("Content-Type: application/json"));
    QCOMPARE(errorText(answer.mid(answer.indexOf("\r\n\r\n", last) + 4)), error);

    // A client that sends the whole of a large body still reads the refusal.
    const RawReply whole =
        rawRequest("POST", QUrl(f->baseUrl + QStringLiteral("/register")),
                   "{\"login\":\"" + QByteArray(DevService::maxBodyBytes + 1024, 'a') + "\"}");
    QCOMPARE(whole.status, 413);
    QCOMPARE(errorText(whole.body), texts::bodyTooLarge);
    // The service goes on answering.
    QVERIFY(QCoro::waitFor(ApiService::checkUpdate()).success);
}

void TestDevServiceHttp::clientSeesWhenToRetry() {
    QVERIFY(QCoro::waitFor(ApiService::registerUser(registrationFields("alice"))).success);
    for (int i = 0; i < 6; ++i)
        QCOMPARE(QCoro::waitFor(ApiService::login(QStringLiteral("alice"), QStringLiteral("nope")))
                     .error.toString(),
                 texts::wrongCredentials);
    const ApiResult blocked =
        QCoro::waitFor(ApiService::login(QStringLiteral("alice"), QStringLiteral("correct horse")));
    QVERIFY(!blocked.success);
    QCOMPARE(blocked.error.toString(),
             QStringLiteral("СЛИШКОМ МНОГО ПОПЫТОК. ПОВТОРИТЕ ЧЕРЕЗ 30 С"));
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(f->baseUrl + QStringLiteral("/login")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    QNetworkReply *reply =
        manager.post(request, QByteArray(R"({"login":"alice","password":"correct horse"})"));
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 5000);
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 429);
    QCOMPARE(reply->rawHeader("Retry-After"), QByteArray("30"));
    delete reply;
}

void TestDevServiceHttp::programSetsLevels() {
    const auto run = [this](const QStringList &arguments) {
        QProcess program;
        program.start(QStringLiteral(DEVSERVICE_BINARY),
                      QStringList{QStringLiteral("--db"), f->databasePath()} + arguments);
        program.waitForFinished(30000);
        return std::pair(program.exitCode(), QString::fromUtf8(program.readAllStandardError()));
    };
    QVERIFY(QCoro::waitFor(ApiService::registerUser(registrationFields("alice"))).success);

    QCOMPARE(
        run({QStringLiteral("set-level"), QStringLiteral(" Alice"), QStringLiteral("5")}).first, 0);
    QCOMPARE(f->store->findUser(QStringLiteral("alice"))->level, 5);

    const auto unknown =
        run({QStringLiteral("set-level"), QStringLiteral("bob"), QStringLiteral("3")});
    QCOMPARE(unknown.first, 1);
    QVERIFY2(unknown.second.contains(QStringLiteral("no user \"bob\"")),
             qPrintable(unknown.second));
    QCOMPARE(
        run({QStringLiteral("set-level"), QStringLiteral("alice"), QStringLiteral("five")}).first,
        2);
    QCOMPARE(run({QStringLiteral("set-level"), QStringLiteral("alice")}).first, 2);
    for (const char *option : {"--digest-threads", "--token-days", "--registration-minutes"})
        for (const char *value : {"0", "-1", "many"}) {
            const auto refused = run({QLatin1String(option), QLatin1String(value)});
            QCOMPARE(refused.first, 2);
            QVERIFY2(refused.second.contains(QLatin1String(option)), qPrintable(refused.second));
        }
    QCOMPARE(f->store->findUser(QStringLiteral("alice"))->level, 5);
}

void TestDevServiceHttp::programServesOnLoopbackWithClientVersion() {
    QProcess program;
    program.start(QStringLiteral(DEVSERVICE_BINARY),
                  {QStringLiteral("--db"), f->folder.filePath(QStringLiteral("served.sqlite")),
                   QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--verbose"),
                   QStringLiteral("--digest-threads"), QStringLiteral("3"),
                   QStringLiteral("--token-days"), QStringLiteral("7")});
    QVERIFY(program.waitForStarted());
    static const QRegularExpression listening(
        QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+)"));
    QString output;
    QRegularExpressionMatch match;
    QTRY_VERIFY_WITH_TIMEOUT((output += QString::fromUtf8(program.readAllStandardError()),
                              (match = listening.match(output)).hasMatch()),
                             10000);
    ApiService::setBaseUrl(match.captured(1));
    QVERIFY2(output.contains(QStringLiteral("3 digest threads")), qPrintable(output));

    const ApiResult update = QCoro::waitFor(ApiService::checkUpdate());
    QVERIFY2(update.success, qPrintable(update.toMapText()));
    QCOMPARE(update.data[QStringLiteral("latest_version")].toString(),
             QStringLiteral(DROVIK_VERSION));
    QVERIFY(QCoro::waitFor(ApiService::registerUser(registrationFields("carol"))).success);
    program.terminate();
    QVERIFY(program.waitForFinished(10000));
    // Nothing secret reaches the log: no key, no one-time-password secret.
    output += QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(!output.contains(QStringLiteral("correct horse")), qPrintable(output));
    QVERIFY2(!output.contains(QStringLiteral("secret")), qPrintable(output));
}

QTEST_GUILESS_MAIN(TestDevServiceHttp)
#include "tst_devservice_http.moc"
