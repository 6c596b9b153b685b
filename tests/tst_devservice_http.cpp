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
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include "devservice_fixture.h"
#include "http_front.h"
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

    const ApiResult secondStep = QCoro::waitFor(ApiService::login(
        QStringLiteral("ALICE "), QStringLiteral("correct horse"), f->codeNow(secret)));
    QVERIFY2(secondStep.success, qPrintable(secondStep.toMapText()));
    const QString token = secondStep.data[QStringLiteral("token")].toString();
    QVERIFY(!token.isEmpty());

    const ApiResult again = QCoro::waitFor(ApiService::autoLogin(token));
    QVERIFY2(again.success, qPrintable(again.toMapText()));
    QCOMPARE(again.data[QStringLiteral("first_name")].toString(), QStringLiteral("Алиса"));

    const ApiResult accepted = QCoro::waitFor(ApiService::acceptLegal(QStringLiteral("alice")));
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
    QCOMPARE(f->store->findUser(QStringLiteral("alice"))->level, 5);
}

void TestDevServiceHttp::programServesOnLoopbackWithClientVersion() {
    QProcess program;
    program.start(QStringLiteral(DEVSERVICE_BINARY),
                  {QStringLiteral("--db"), f->folder.filePath(QStringLiteral("served.sqlite")),
                   QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--verbose")});
    QVERIFY(program.waitForStarted());
    static const QRegularExpression listening(
        QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+)"));
    QString output;
    QRegularExpressionMatch match;
    QTRY_VERIFY_WITH_TIMEOUT((output += QString::fromUtf8(program.readAllStandardError()),
                              (match = listening.match(output)).hasMatch()),
                             10000);
    ApiService::setBaseUrl(match.captured(1));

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
