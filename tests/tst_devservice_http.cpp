// The dev service over HTTP: the client's own service calls against it, refusals of requests
// that do not fit, the installer download, and the built program with its options.

#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include "bounded_tcp_server.h"
#include "connection_limits.h"
#include "devservice_fixture.h"
#include "http_front.h"
#include "password_hash.h"
#include "service_texts.h"
#include "services/api_service.h"

namespace {

// A reply reduced to what the tests compare. The defaults also stand for a request that did not
// finish within the wait: status 0 equals no real HTTP status, so the caller's comparison fails
// there.
struct RawReply {
    int status = 0;
    QByteArray contentType;
    QByteArray allow;
    QByteArray body;
};

// Sends one request and waits for it in a nested event loop. The in-process service answers on
// this same thread, so a blocking wait would keep it from replying. Returns the default RawReply
// when nothing finished within five seconds.
RawReply rawRequest(const QByteArray &method, const QUrl &url, const QByteArray &body = {}) {
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    QNetworkReply *reply = manager.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The timer ends the same loop as the finished signal, which is why isFinished() is asked
    // afterwards. With the loop as its context, a shot still pending when this function returns is
    // dropped together with the loop.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    RawReply raw;
    if (reply->isFinished()) {
        raw.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        raw.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        // An absent Allow header reads as an empty array, so rows that expect none compare against
        // QByteArray().
        raw.allow = reply->rawHeader("Allow");
        raw.body = reply->readAll();
    }
    // The manager is the reply's parent and would delete it too. Everything needed has been copied
    // into raw by now.
    delete reply;
    return raw;
}

// Yields an empty string when the body is not a JSON object or has no textual "error", so
// comparing it with an expected text fails instead of crashing.
QString errorText(const QByteArray &body) {
    return QJsonDocument::fromJson(body).object().value(QStringLiteral("error")).toString();
}

// Turns the fixture's registration body into the ordered list that ApiService::registerUser takes.
// The order comes from the key list below, because a QJsonObject does not keep the order of
// insertion. A field added to the fixture's body reaches the client only if its key is listed here
// as well.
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
    // Built on the base fixture's service by reference. As a member of the derived struct it is
    // destroyed before the base part, so the front is gone before the service it calls.
    std::unique_ptr<HttpFront> front;
    QString baseUrl;
    quint16 port = 0;
    std::unique_ptr<ApiService> api;
    // Handed over when serve() starts listening. A test that wants other limits creates a fresh
    // fixture, changes them, and only then calls serve().
    ConnectionLimits limits;

    // Starts the base fixture, then the HTTP front, then a client aimed at the port obtained.
    // False means that the fixture did not start or that no port could be opened, so callers wrap
    // it in QVERIFY.
    bool serve(const QString &latestVersion = QStringLiteral("1.0.0"),
               const QString &installer = {}, const QUrl &publicOrigin = {}) {
        if (!start(latestVersion))
            return false;
        front = std::make_unique<HttpFront>(*service, installer, publicOrigin);
        // Port 0 asks the system for any free port and the chosen one comes back. This lets two
        // fixtures exist at once, as they briefly do when a test replaces f.
        port = front->listen(QHostAddress::LocalHost, 0, limits);
        baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(port);
        api = std::make_unique<ApiService>(baseUrl);
        return port != 0;
    }
};

// Sends raw bytes on a connection of their own and returns what came back once the reply's
// JSON body is complete or the service closed the connection.
QByteArray rawExchange(quint16 port, const QByteArray &bytes) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // Blocking is possible here although the service shares this thread: the system completes the
    // handshake for a listening socket before the service accepts the connection.
    if (!socket.waitForConnected(5000))
        return {};
    socket.write(bytes);
    QByteArray answer;
    // The service runs on this thread: wait with the event loop turning.
    (void)QTest::qWaitFor(
        [&] {
            answer += socket.readAll();
            // A closing brace at the end of what has arrived counts as the end of the reply, so
            // this suits only replies with a JSON body. Other replies are waited for until the
            // close or the timeout.
            return answer.endsWith('}') || socket.state() == QAbstractSocket::UnconnectedState;
        },
        5000);
    // The outcome of the wait is dropped on purpose. After a timeout the caller gets whatever had
    // arrived, possibly nothing, and judges that.
    return answer;
}

// Parses what follows the first blank line, skipping its four bytes. Without a blank line indexOf
// gives -1 and parsing begins at offset 3; for an empty answer that leaves nothing and yields an
// empty object.
QJsonObject bodyOf(const QByteArray &answer) {
    return QJsonDocument::fromJson(answer.mid(answer.indexOf("\r\n\r\n") + 4)).object();
}

// A connection of the test's own to the service, read with the event loop turning.
struct Connection {
    QTcpSocket socket;
    // Bytes read so far. exchange() empties it first, while closedByService() adds to it, so after
    // a close it holds the last reply and anything that came behind it.
    QByteArray received;

    explicit Connection(quint16 port) {
        socket.connectToHost(QHostAddress::LocalHost, port);
        socket.waitForConnected(5000);
    }
    // Sends a request and waits for its reply's JSON body; false when none came.
    bool exchange(const QByteArray &request) {
        // The previous reply also ends with a brace. Left in place, it would satisfy the wait
        // below before the new reply had arrived.
        received.clear();
        socket.write(request);
        return QTest::qWaitFor([&] { return (received += socket.readAll()).endsWith('}'); }, 5000);
    }
    // Waits until the service has closed the connection; false when it stays open.
    bool closedByService(int milliseconds = 5000) {
        return QTest::qWaitFor(
            [&] {
                // Read before looking at the state, because the last bytes and the close can come
                // in the same turn of the event loop. Callers examine received right after this
                // returns.
                received += socket.readAll();
                return socket.state() == QAbstractSocket::UnconnectedState;
            },
            milliseconds);
    }
};

// A complete HTTP/1.1 request without a Connection header, so the connection stays open after the
// reply. Tests also cut it into pieces: its first 10 bytes are "GET /syste", and without its last
// 2 the head lacks the closing blank line.
const QByteArray versionCheck = "GET /system/check_update HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

// Every message of the service's log while it lives, with requests logged as --verbose does.
struct LogCapture {
    // Static because a Qt message handler is a plain function pointer and its lambda cannot
    // capture anything. Only one LogCapture may therefore exist at a time.
    static inline QStringList *lines = nullptr;
    QStringList captured;
    QtMessageHandler previous;
    LogCapture() {
        // Set before the handler is installed, since the handler writes through this pointer
        // without checking it.
        lines = &captured;
        QLoggingCategory::setFilterRules(QStringLiteral("drovik.devservice.debug=true\n"
                                                        "drovik.devservice.info=false"));
        previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &context, const QString &message) {
                // Messages of other categories are dropped while the capture lives; none are
                // passed on to the previous handler.
                if (QLatin1String(context.category) == QLatin1String("drovik.devservice"))
                    *lines << message;
            });
    }
    ~LogCapture() {
        // The handler is taken out before the pointer is cleared. The other way round, a message
        // in between would be written through a null pointer.
        qInstallMessageHandler(previous);
        // setFilterRules replaces the whole set of rules, so this puts back the one that
        // initTestCase() had set.
        QLoggingCategory::setFilterRules(QStringLiteral("drovik.devservice.info=false"));
        lines = nullptr;
    }
};

// Starts the built program on a free loopback port and returns the address it listens on, or
// nothing when it did not say. What it wrote to its log meanwhile is added to output.
QString startProgram(QProcess &program, const QStringList &arguments, QString &output) {
    program.start(QStringLiteral(DEVSERVICE_BINARY),
                  arguments + QStringList{QStringLiteral("--port"), QStringLiteral("0")});
    if (!program.waitForStarted())
        return {};
    // The pattern accepts only the loopback address. A program that announced another one would
    // leave the result empty and fail the caller's check.
    static const QRegularExpression listening(
        QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+)"));
    QRegularExpressionMatch match;
    (void)QTest::qWaitFor(
        [&] {
            // The output is collected and matched as a whole, because a log line can arrive split
            // over two reads. The caller keeps it for failure messages and for checks on the log.
            output += QString::fromUtf8(program.readAllStandardError());
            return (match = listening.match(output)).hasMatch();
        },
        10000);
    // Without a match this capture is an empty string, which is the "nothing" that callers test
    // for.
    return match.captured(1);
}

// The peak of a process's resident memory, in bytes; 0 when it cannot be read.
qint64 peakResidentBytes(qint64 processId) {
    // The /proc file system makes this specific to Linux.
    QFile status(QStringLiteral("/proc/%1/status").arg(processId));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // VmHWM is the high-water mark, so memory taken and given back between two readings still
    // shows. A line "VmHWM: 20480 kB" gives 20480 * 1024 = 20971520 bytes; with no match the empty
    // capture converts to 0.
    static const QRegularExpression peak(QStringLiteral("VmHWM:\\s+(\\d+) kB"));
    return peak.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong() * 1024;
}

} // namespace

// Qt Test runs the private slots in the order declared, with init() before each test and each data
// row. A slot whose name ends in _data fills the table for the slot named without that ending, so
// the two must be renamed together.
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
    void downloadAddressIgnoresHostHeader_data();
    void downloadAddressIgnoresHostHeader();
    void loggedPathsStayOnOneLine_data();
    void loggedPathsStayOnOneLine();
    void slowOrIdleConnectionsAreClosed_data();
    void slowOrIdleConnectionsAreClosed();
    void connectionClosesAfterReplyWhenAsked_data();
    void connectionClosesAfterReplyWhenAsked();
    void newConnectionTakesTheIdlestPlace();
    void connectionsBeingAnsweredAreNotCut();
    void refusedBodyIsDroppedAsItIsDrained();

    void programSetsLevels();
    void programServesOnLoopbackWithClientVersion();

private:
    // A fresh fixture for each test or data row, created by init(). Tests that need another
    // version, other limits or held digests assign a new one and call serve() themselves.
    std::unique_ptr<ServedFixture> f;
};

// Runs once before the first test and silences the service's informational messages. LogCapture
// changes the rules for its lifetime and then returns to this one.
void TestDevServiceHttp::initTestCase() {
    QLoggingCategory::setFilterRules(QStringLiteral("drovik.devservice.info=false"));
}

// Gives each test an empty service with the default limits, version 1.0.0 and no installer. If the
// QVERIFY fails here, Qt Test does not run the test function itself.
void TestDevServiceHttp::init() {
    f = std::make_unique<ServedFixture>();
    QVERIFY(f->serve());
}

// Walks one account through the whole course with the client's own calls: registration,
// confirmation by code, log-in in two steps, log-in by token, and acceptance of the legal texts.
// Each step uses what the one before returned, so the order matters.
void TestDevServiceHttp::clientRegistersVerifiesAndLogsIn() {
    // QCoro::waitFor turns an event loop until the task is done, which is also what lets the
    // service on this thread answer.
    const ApiResult registered = QCoro::waitFor(f->api->registerUser(registrationFields("alice")));
    QVERIFY2(registered.success, qPrintable(registered.toMapText()));
    // The secret is taken from the address meant for an authenticator app, just as a real client
    // would get it. codeNow() then derives the codes from it.
    const QByteArray secret =
        secretOfEnrolmentUri(registered.data[QStringLiteral("totp_uri")].toString());
    QCOMPARE(secret.size(), 20);

    // The leading blank and the capital are deliberate: the service must find the account all the
    // same and answer with the plain form "alice".
    const ApiResult verified =
        QCoro::waitFor(f->api->verifyRegister(QStringLiteral(" Alice"), f->codeNow(secret)));
    QVERIFY2(verified.success, qPrintable(verified.toMapText()));
    QCOMPARE(verified.data[QStringLiteral("username")].toString(), QStringLiteral("alice"));
    QVERIFY(!verified.data[QStringLiteral("token")].toString().isEmpty());

    // The first log-in step sends no code; the client moves on only on this exact text.
    const ApiResult firstStep =
        QCoro::waitFor(f->api->login(QStringLiteral("ALICE "), QStringLiteral("correct horse")));
    QVERIFY(!firstStep.success);
    QCOMPARE(firstStep.error.toString(), QStringLiteral("ТРЕБУЕТСЯ КОД 2FA"));

    // The enrolment code is spent; the log-in takes the authenticator's next one.
    f->now = f->now.addSecs(totp::stepSeconds);
    const ApiResult secondStep = QCoro::waitFor(f->api->login(
        QStringLiteral("ALICE "), QStringLiteral("correct horse"), f->codeNow(secret)));
    QVERIFY2(secondStep.success, qPrintable(secondStep.toMapText()));
    const QString token = secondStep.data[QStringLiteral("token")].toString();
    QVERIFY(!token.isEmpty());

    // The token alone is enough to log in again; no name, password or code goes with it.
    const ApiResult again = QCoro::waitFor(f->api->autoLogin(token));
    QVERIFY2(again.success, qPrintable(again.toMapText()));
    QCOMPARE(again.data[QStringLiteral("first_name")].toString(), QStringLiteral("Алиса"));

    // A bare name signs for nobody: the client's request carries the token.
    const ApiResult unproven = QCoro::waitFor(f->api->post(
        QStringLiteral("legal/accept"), {{QStringLiteral("username"), QStringLiteral("alice")}}));
    QVERIFY(!unproven.success);
    QCOMPARE(unproven.error.toString(), texts::unknownToken);
    const ApiResult accepted = QCoro::waitFor(f->api->acceptLegal(QStringLiteral("alice"), token));
    QVERIFY2(accepted.success, qPrintable(accepted.toMapText()));
    // Reads the flag back through a separate request, which shows that the acceptance was stored
    // and not merely acknowledged.
    const ApiResult afterAcceptance = QCoro::waitFor(f->api->autoLogin(token));
    QCOMPARE(afterAcceptance.data[QStringLiteral("legal_accepted")], QJsonValue(true));

    const ApiResult update = QCoro::waitFor(f->api->checkUpdate());
    QVERIFY2(update.success, qPrintable(update.toMapText()));
    QCOMPARE(update.data[QStringLiteral("latest_version")].toString(), QStringLiteral("1.0.0"));
}

// Checks that each refusal reaches the client as the service's own text, since ApiResult::error is
// what the client has to go by.
void TestDevServiceHttp::clientSeesRefusalsInItsOwnTerms() {
    // This account is never confirmed in this test, yet its name already counts as taken for the
    // second registration.
    QVERIFY(QCoro::waitFor(f->api->registerUser(registrationFields("alice"))).success);
    const ApiResult duplicate = QCoro::waitFor(f->api->registerUser(registrationFields("alice")));
    QVERIFY(!duplicate.success);
    QCOMPARE(duplicate.error.toString(), texts::loginTaken);

    const ApiResult wrongKey =
        QCoro::waitFor(f->api->login(QStringLiteral("alice"), QStringLiteral("wrong horse")));
    QCOMPARE(wrongKey.error.toString(), texts::wrongCredentials);
    const ApiResult wrongCode =
        QCoro::waitFor(f->api->verifyRegister(QStringLiteral("alice"), QStringLiteral("000000")));
    // One chance in a million that 000000 is the right code; then there is nothing to refuse.
    if (wrongCode.success)
        QSKIP("000000 happened to be the current code");
    QCOMPARE(wrongCode.error.toString(), texts::wrongCode);
    // A token that was not issued gets the same refusal text as the request without a token in the
    // test above.
    const ApiResult unknownToken = QCoro::waitFor(f->api->autoLogin(QStringLiteral("forged")));
    QCOMPARE(unknownToken.error.toString(), texts::unknownToken);
}

// Each row gives a request and the exact refusal expected. An empty "allow" means that no Allow
// header may appear; the two 405 rows name the one method that the endpoint takes.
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
    // The JSON itself is valid here, but the token is an array where text is required. The
    // expected message names the offending field.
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
    // An endpoint has to match as a whole path: beginning with "/login" is not enough.
    QTest::newRow("path beyond an endpoint")
        << QByteArray("POST") << "/login/extra" << QByteArray("{}") << 404 << texts::unknownEndpoint
        << QByteArray();
    // The path is known but this fixture offers no installer, so the refusal has its own text
    // instead of the one for unknown endpoints.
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
    // Checked for every row, so even refusals of unknown paths and wrong methods must come as JSON
    // that the client can read.
    QCOMPARE(reply.contentType, QByteArray("application/json"));
    QCOMPARE(errorText(reply.body), error);
    QCOMPARE(reply.allow, allow);
}

// Offers a newer version with an installer file, then follows the address from the update check
// and compares the download byte for byte.
void TestDevServiceHttp::offeredUpdateServesInstaller() {
    QTemporaryDir offered;
    const QString installer = offered.filePath(QStringLiteral("setup.exe"));
    QByteArray content(300 * 1024, '\0');
    // The values repeat every 256 bytes and take in each byte value once, because 7 and 256 share
    // no factor: 0, 7, 14, and at index 37 it wraps from 259 to 3. Zero bytes and line ends are
    // among them, so cutting or translating the content as text would show.
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = char(i * 7);
    QFile file(installer);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    // Closing writes out what is still buffered, so the service finds the complete file.
    file.close();
    f = std::make_unique<ServedFixture>();
    QVERIFY(f->serve(QStringLiteral("2.0.0"), installer));

    const ApiResult update = QCoro::waitFor(f->api->checkUpdate());
    QVERIFY2(update.success, qPrintable(update.toMapText()));
    QCOMPARE(update.data[QStringLiteral("latest_version")].toString(), QStringLiteral("2.0.0"));
    const QString url = update.data[QStringLiteral("download_url")].toString();
    QCOMPARE(url, f->baseUrl + QLatin1String(HttpFront::installerPath));

    const RawReply download = rawRequest("GET", QUrl(url));
    QCOMPARE(download.status, 200);
    QCOMPARE(download.body, content);

    // A request without a Host header still learns a download address that works.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, f->port);
    QVERIFY(socket.waitForConnected(5000));
    // HTTP/1.0 allows a request without a Host header, so the service has nothing from the client
    // to build the address from.
    socket.write("GET /system/check_update HTTP/1.0\r\n\r\n");
    QByteArray answer;
    // The service runs on this thread: wait with the event loop turning.
    QTRY_VERIFY_WITH_TIMEOUT((answer += socket.readAll()).contains('}'), 5000);
    const QJsonObject hostless =
        QJsonDocument::fromJson(answer.mid(answer.indexOf("\r\n\r\n") + 4)).object();
    QCOMPARE(hostless.value(QStringLiteral("download_url")).toString(), url);
}

// Proves that checking passwords does not hold up other requests. Two log-ins are stopped in the
// middle of their digests while a version check and a token log-in must still be answered.
void TestDevServiceHttp::versionCheckAnswersWhileDigestsRun() {
    HeldDigests held;
    f = std::make_unique<ServedFixture>();
    // Has to come before serve(), so that the service starts with digests that can be held.
    held.holdIn(f->settings);
    QVERIFY(f->serve());
    // This finishes without any release, so registering is not among the work being held.
    QVERIFY(QCoro::waitFor(f->api->registerUser(registrationFields("alice"))).success);

    // A QCoro task starts running when it is called, so both log-ins are under way without being
    // awaited yet.
    QCoro::Task<ApiResult> loggingIn =
        f->api->login(QStringLiteral("alice"), QStringLiteral("correct horse"));
    QCoro::Task<ApiResult> guessing =
        f->api->login(QStringLiteral("bob"), QStringLiteral("wrong horse"));
    QTRY_COMPARE(*f->keyChecks, 2); // both digests have started and are held
    const ApiResult update = QCoro::waitFor(f->api->checkUpdate());
    QVERIFY2(update.success, qPrintable(update.toMapText()));
    const ApiResult token = QCoro::waitFor(f->api->autoLogin(QStringLiteral("forged")));
    QCOMPARE(token.error.toString(), texts::unknownToken);
    // The log-ins must still be open here. Otherwise the two answers above would prove nothing
    // about a service that is busy.
    QVERIFY(!loggingIn.isReady());
    QVERIFY(!guessing.isReady());

    // One release for each held digest. Released short, one of the waits below would not end.
    held.release(2);
    // The key matched: alice, not yet confirmed, is told to confirm her code.
    const ApiResult loggedIn = QCoro::waitFor(std::move(loggingIn));
    QCOMPARE(loggedIn.error.toString(), texts::enrolmentUnfinished);
    // There is no account "bob", yet his password was digested too, as the count of 2 showed. The
    // refusal is the same as for a wrong password, so it does not tell which names exist.
    QCOMPARE(QCoro::waitFor(std::move(guessing)).error.toString(), texts::wrongCredentials);
}

// Each row is a head without its body, with the refusal expected for it. Lengths over the limit
// give 413, ambiguous or malformed heads give 400, a body of undeclared length gives 411 and an
// overlong head 431.
void TestDevServiceHttp::oversizedRequestIsRefusedOnItsHead_data() {
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    const QByteArray start = "POST /register HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    QTest::newRow("a gigabyte declared")
        << start + "Content-Type: application/json\r\nContent-Length: 1073741824\r\n\r\n"
        << 413 << texts::bodyTooLarge;
    // The smallest length that must be refused; a limit that is off by one would let it through.
    QTest::newRow("one byte over")
        << start + "Content-Length: " + QByteArray::number(DevService::maxBodyBytes + 1) +
               "\r\n\r\n"
        << 413 << texts::bodyTooLarge;
    QTest::newRow("length in capitals") << start + "CONTENT-LENGTH:99999999\r\n\r\n"
                                        << 413 << texts::bodyTooLarge;
    // The two values contradict each other, so neither may be picked. The request is refused
    // although both would fit the limit.
    QTest::newRow("two lengths") << start + "Content-Length: 2\r\nContent-Length: 3\r\n\r\n"
                                 << 400 << texts::notAnObject;
    QTest::newRow("chunked") << start + "Transfer-Encoding: chunked\r\n\r\n"
                             << 411 << texts::lengthRequired;
    // The padding alone is as long as the permitted head, and the request line before it takes the
    // total over. No blank line follows, so the service must count as it reads and not wait for
    // the end of the head.
    QTest::newRow("head without end")
        << start + "X-Padding: " + QByteArray(BoundedTcpServer::maxHeadBytes, 'a') << 431
        << texts::headTooLarge;
    QTest::newRow("bare line feeds")
        << QByteArray("POST /register HTTP/1.1\nHost: 127.0.0.1\nContent-Length: 30000000\n\n")
        << 413 << texts::bodyTooLarge;
    // Two requests in one write: the first is answered normally and the second must still be
    // examined, line feeds and all.
    QTest::newRow("bare line feeds behind a good request")
        << QByteArray("GET /system/check_update HTTP/1.1\nHost: 127.0.0.1\n\n"
                      "POST /register HTTP/1.1\nContent-Length: 70000\n\n")
        << 413 << texts::bodyTooLarge;
    // A reader that takes a lone carriage return as the end of a line would see a second field
    // here, and one that does not would see a single field. Refusing the head avoids choosing
    // between the two readings.
    QTest::newRow("bare carriage return") << start + "X-A: 1\rContent-Length: 99999999\r\n\r\n"
                                          << 400 << texts::notAnObject;
    QTest::newRow("folded field") << start + "X-A: 1\r\n Content-Length: 99999999\r\n\r\n"
                                  << 400 << texts::notAnObject;
    QTest::newRow("blank before the colon") << start + "Content-Length : 99999999\r\n\r\n"
                                            << 400 << texts::notAnObject;
    QTest::newRow("length with a sign") << start + "Content-Length: +5\r\n\r\n"
                                        << 400 << texts::notAnObject;
    // The number is only 1, yet the row expects 413: twenty digits are too many whatever their
    // value, leading zeros included.
    QTest::newRow("length of 20 digits") << start + "Content-Length: 00000000000000000001\r\n\r\n"
                                         << 413 << texts::bodyTooLarge;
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
    socket.connectToHost(QHostAddress::LocalHost, f->port);
    QVERIFY(socket.waitForConnected(5000));
    socket.write(head);
    QByteArray answer;
    // The comma expression reads on every poll and then tests for the close. Waiting for the
    // close, not for a brace, keeps the last reply when an earlier one on the connection was good.
    QTRY_VERIFY_WITH_TIMEOUT(
        (answer += socket.readAll(), socket.state() == QAbstractSocket::UnconnectedState), 10000);
    // Rows with a good request in front produce two replies, so the refusal is looked for from the
    // last status line onwards.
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
    QVERIFY(QCoro::waitFor(f->api->checkUpdate()).success);
}

// Six wrong passwords are each refused as wrong; the seventh attempt is blocked although its
// password is right. The client has to see the waiting time in the text and in the Retry-After
// header.
void TestDevServiceHttp::clientSeesWhenToRetry() {
    QVERIFY(QCoro::waitFor(f->api->registerUser(registrationFields("alice"))).success);
    for (int i = 0; i < 6; ++i)
        QCOMPARE(QCoro::waitFor(f->api->login(QStringLiteral("alice"), QStringLiteral("nope")))
                     .error.toString(),
                 texts::wrongCredentials);
    const ApiResult blocked =
        QCoro::waitFor(f->api->login(QStringLiteral("alice"), QStringLiteral("correct horse")));
    QVERIFY(!blocked.success);
    QCOMPARE(blocked.error.toString(),
             QStringLiteral("СЛИШКОМ МНОГО ПОПЫТОК. ПОВТОРИТЕ ЧЕРЕЗ 30 С"));
    // ApiResult is compared by its text only, and RawReply has no field for Retry-After, so this
    // request is made by hand to read the header.
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(f->baseUrl + QStringLiteral("/login")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    QNetworkReply *reply =
        manager.post(request, QByteArray(R"({"login":"alice","password":"correct horse"})"));
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 5000);
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 429);
    // Still the full 30: the blocked attempt just before has not lengthened the wait.
    QCOMPARE(reply->rawHeader("Retry-After"), QByteArray("30"));
    // If a check above fails and returns early, the manager deletes the reply as its parent.
    delete reply;
}

// Without a configured origin the address must be the one listened on, whatever the Host header
// says; with one, the configured origin wins. An empty host means that the header is left out.
void TestDevServiceHttp::downloadAddressIgnoresHostHeader_data() {
    QTest::addColumn<QUrl>("publicOrigin");
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<QString>("expected"); // "listening": the address listened on
    QTest::newRow("foreign host, default origin")
        << QUrl() << QByteArray("evil.example:80") << "listening";
    QTest::newRow("no host, default origin") << QUrl() << QByteArray() << "listening";
    QTest::newRow("host with a path in it")
        << QUrl() << QByteArray("evil.example/steal?x=") << "listening";
    QTest::newRow("foreign host, configured origin")
        << QUrl(QStringLiteral("https://updates.example:8443")) << QByteArray("evil.example")
        << "https://updates.example:8443";
}

void TestDevServiceHttp::downloadAddressIgnoresHostHeader() {
    QFETCH(QUrl, publicOrigin);
    QFETCH(QByteArray, host);
    QFETCH(QString, expected);
    f = std::make_unique<ServedFixture>();
    // No installer is given here. The update check names a download address for the newer version
    // all the same, which is all this test needs.
    QVERIFY(f->serve(QStringLiteral("2.0.0"), {}, publicOrigin));
    const QByteArray request = "GET /system/check_update HTTP/1.1\r\n" +
                               (host.isEmpty() ? QByteArray() : "Host: " + host + "\r\n") + "\r\n";
    const QJsonObject update = bodyOf(rawExchange(f->port, request));
    // The port is known only once the service listens, so the table holds the word "listening" and
    // the real address is put in here.
    const QString origin = expected == QLatin1String("listening") ? f->baseUrl : expected;
    QCOMPARE(update.value(QStringLiteral("download_url")).toString(),
             origin + QLatin1String(HttpFront::installerPath));
}

// The characters are percent-encoded, so the request line itself stays well formed and they appear
// only once the path is decoded. The last row has nothing to decode and tests the length alone.
void TestDevServiceHttp::loggedPathsStayOnOneLine_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("line feed") << QByteArray("/x%0a12:00:00%20forged%20line");
    QTest::newRow("carriage return and line feed") << QByteArray("/login%0d%0aforged");
    QTest::newRow("terminal escape") << QByteArray("/%1b[2J%1b]0;title%07");
    QTest::newRow("line separator") << QByteArray("/x%e2%80%a8forged");
    QTest::newRow("next line") << QByteArray("/x%c2%85forged");
    QTest::newRow("very long") << "/" + QByteArray(8000, 'a');
}

void TestDevServiceHttp::loggedPathsStayOnOneLine() {
    QFETCH(QByteArray, path);
    LogCapture log;
    // Two methods are tried because a path can be logged on more than one route through the
    // service, and the loop below inspects every line that was captured.
    for (const QByteArray &method : {QByteArray("GET"), QByteArray("POST")})
        QVERIFY(
            !rawExchange(f->port, method + ' ' + path +
                                      " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2\r\n\r\n{}")
                 .isEmpty());
    // With nothing captured, the loop below would pass without having checked a single line.
    QVERIFY(!log.captured.isEmpty());
    for (const QString &line : std::as_const(log.captured)) {
        // The bound is on the whole message and not just the path, so the 8000-character path has
        // to be shortened in the log.
        QVERIFY2(line.size() < 400, qPrintable(line.left(400)));
        for (const QChar c : line)
            QVERIFY2(c.isPrint(), qPrintable(line));
    }
}

// Rows that stop inside a request expect 408 before the close. A connection that sent nothing is
// closed without a word, and one already answered shows only its 200.
void TestDevServiceHttp::slowOrIdleConnectionsAreClosed_data() {
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<int>("status"); // of the reply before the close; 0 for none
    QTest::newRow("nothing sent") << QByteArray() << 0;
    QTest::newRow("half a head") << versionCheck.left(20) << 408;
    QTest::newRow("a head sent slowly") << versionCheck.chopped(2) << 408;
    // Declares 40 bytes of body and sends 9, so the head is complete and only the body is missing.
    QTest::newRow("half a body")
        << QByteArray("POST /login HTTP/1.1\r\nContent-Length: 40\r\n\r\n{\"login\":") << 408;
    QTest::newRow("idle after a reply") << versionCheck << 200;
}

void TestDevServiceHttp::slowOrIdleConnectionsAreClosed() {
    QFETCH(QByteArray, sent);
    QFETCH(int, status);
    f = std::make_unique<ServedFixture>();
    // Both limits are far below the five seconds that closedByService() waits, and they are set
    // before serve() so that they apply to this listener.
    f->limits.requestTimeout = std::chrono::milliseconds(300);
    f->limits.idleTimeout = std::chrono::milliseconds(600);
    QVERIFY(f->serve());
    Connection connection(f->port);
    connection.socket.write(sent);
    QVERIFY(connection.closedByService());
    if (status == 0)
        QCOMPARE(connection.received, QByteArray());
    else
        QVERIFY2(connection.received.startsWith("HTTP/1.1 " + QByteArray::number(status) + ' '),
                 connection.received.constData());
}

// HTTP/1.1 keeps a connection open unless told to close, while HTTP/1.0 closes unless told to keep
// it. The rows cover both defaults and the header that overrides each.
void TestDevServiceHttp::connectionClosesAfterReplyWhenAsked_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Connection: close")
        << QByteArray("GET /system/check_update HTTP/1.1\r\nConnection: close\r\n\r\n") << true;
    // The header is a list and its options ignore case, so "Close" counts even behind another
    // option.
    QTest::newRow("close among other options")
        << QByteArray("GET /system/check_update HTTP/1.1\r\nConnection: TE, Close\r\n\r\n") << true;
    QTest::newRow("HTTP/1.0") << QByteArray("GET /system/check_update HTTP/1.0\r\n\r\n") << true;
    QTest::newRow("a POST with a body")
        << QByteArray("POST /auto_login HTTP/1.1\r\nConnection: close\r\nContent-Length: "
                      "13\r\n\r\n{\"token\":\"x\"}")
        << true;
    QTest::newRow("HTTP/1.0 kept alive")
        << QByteArray("GET /system/check_update HTTP/1.0\r\nConnection: keep-alive\r\n\r\n")
        << false;
    QTest::newRow("HTTP/1.1") << versionCheck << false;
}

void TestDevServiceHttp::connectionClosesAfterReplyWhenAsked() {
    QFETCH(QByteArray, request);
    QFETCH(bool, closes);
    // Idle connections would be closed only after a minute: a close now is the one asked for.
    f = std::make_unique<ServedFixture>();
    f->limits.idleTimeout = std::chrono::minutes(1);
    QVERIFY(f->serve());
    Connection connection(f->port);
    QVERIFY(connection.exchange(request));
    if (closes) {
        QVERIFY(connection.closedByService());
        // The close must come after the whole reply: nothing may be cut off, and nothing may
        // follow the final brace.
        QVERIFY(connection.received.endsWith('}'));
    } else {
        // Still open: a second request on it is answered.
        QVERIFY(connection.exchange(versionCheck));
        QVERIFY(connection.received.startsWith("HTTP/1.1 200 "));
    }
}

// Fills the places allowed for one address and then connects twice more. Each newcomer must be
// served, and each time the connection idle for longest has to give way.
void TestDevServiceHttp::newConnectionTakesTheIdlestPlace() {
    f = std::make_unique<ServedFixture>();
    // Set well above the limit per address, so that the limit of 3 is the one that decides in this
    // test.
    f->limits.maxConnections = 10;
    f->limits.maxPerAddress = 3;
    QVERIFY(f->serve());
    std::vector<std::unique_ptr<Connection>> held;
    // Each connection is answered before the next one opens, which leaves them with a known order
    // of idleness: the first has been idle for longest.
    for (int i = 0; i < f->limits.maxPerAddress; ++i) {
        held.push_back(std::make_unique<Connection>(f->port));
        QVERIFY(held.back()->exchange(versionCheck));
    }
    // Half a head on the newest: still evictable, but after the idle ones.
    held.back()->socket.write(versionCheck.left(10));
    // The service shows nothing when half a head has come in: time lets the bytes arrive.
    QTest::qWait(50);

    Connection newcomer(f->port);
    QVERIFY(newcomer.exchange(versionCheck));
    QVERIFY(newcomer.received.startsWith("HTTP/1.1 200 "));
    QVERIFY(held.front()->closedByService());
    // Shows that the second connection is still open, and by using it makes the first newcomer the
    // one idle for longest. The next eviction depends on this.
    QVERIFY(held[1]->exchange(versionCheck));
    // Idle ones go before those sending a request, even one that began sending earlier.
    Connection another(f->port);
    QVERIFY(another.exchange(versionCheck));
    QVERIFY(newcomer.closedByService());
    // Sends the rest of the head begun earlier: "GET /syste" is already there and this starts with
    // "m/check_update". A 200 proves that the connection was spared and its first part kept.
    QVERIFY(held.back()->exchange(versionCheck.mid(10)));
    QVERIFY(held.back()->received.startsWith("HTTP/1.1 200 "));
    QVERIFY(held[1]->exchange(versionCheck));
}

// With every place taken by a request still being worked on, there is nothing idle to close. The
// newcomer is then turned away with 503 and a time to retry, and the two log-ins get their
// replies.
void TestDevServiceHttp::connectionsBeingAnsweredAreNotCut() {
    HeldDigests held;
    f = std::make_unique<ServedFixture>();
    f->limits.maxConnections = 2;
    held.holdIn(f->settings);
    QVERIFY(f->serve());
    // The %1 is filled in for each login below, and the Content-Length is measured from the
    // finished text because the names differ in length.
    const QByteArray body = R"({"login":"%1","password":"wrong horse","totp_code":null})";
    std::vector<std::unique_ptr<Connection>> answering;
    for (const char *login : {"alice", "bob"}) {
        answering.push_back(std::make_unique<Connection>(f->port));
        const QByteArray json = QString::fromLatin1(body).arg(QLatin1String(login)).toLatin1();
        answering.back()->socket.write("POST /login HTTP/1.1\r\nContent-Length: " +
                                       QByteArray::number(json.size()) + "\r\n\r\n" + json);
    }
    QTRY_COMPARE(*f->keyChecks, 2); // both digests are held

    // It sends no request at all: the refusal must come from the connection itself being one too
    // many.
    Connection refused(f->port);
    QVERIFY(refused.closedByService());
    QVERIFY2(refused.received.startsWith("HTTP/1.1 503 "), refused.received.constData());
    QVERIFY(refused.received.contains("\r\nRetry-After: 1\r\n"));
    QCOMPARE(errorText(refused.received.mid(refused.received.indexOf("\r\n\r\n") + 4)),
             texts::serviceBusy.arg(1));

    // Only now can the two log-ins be answered. A 401 on both shows that their connections
    // outlived the refusal.
    held.release(2);
    for (const auto &connection : answering) {
        QTRY_VERIFY_WITH_TIMEOUT(
            (connection->received += connection->socket.readAll()).endsWith('}'), 5000);
        QVERIFY(connection->received.startsWith("HTTP/1.1 401 "));
    }
}

// A head that arrives in parts has been begun by the HTTP server when the guard refuses it; the
// body sent after the refusal must still be dropped as it is read, not kept in the service.
void TestDevServiceHttp::refusedBodyIsDroppedAsItIsDrained() {
    // A process of its own, because peak memory is measured for a whole process and the test's own
    // buffers would blur the figure.
    QProcess program;
    QString output;
    const QString address = startProgram(
        program, {QStringLiteral("--db"), f->folder.filePath(QStringLiteral("drained.sqlite"))},
        output);
    QVERIFY2(!address.isEmpty(), qPrintable(output));
    // A failing QVERIFY returns from the middle of the function. The guard ends the program on
    // that way out too.
    const auto stopProgram = qScopeGuard([&program] {
        program.kill();
        program.waitForFinished(10000);
    });
    // Taken before the first request, so that what the program needs merely to start is not
    // counted as growth.
    const qint64 peakBefore = peakResidentBytes(program.processId());
    QVERIFY(peakBefore > 0);

    // A plain socket: it goes on sending after the service has ended its side, as a client may.
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(client >= 0);
    const auto closeClient = qScopeGuard([client] { ::close(client); });
    // Sending and receiving each give up after a second without progress. If the service stopped
    // reading, the loop below would end instead of blocking for good.
    const timeval second{1, 0};
    ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &second, sizeof second);
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &second, sizeof second);
    sockaddr_in service{};
    service.sin_family = AF_INET;
    service.sin_port = htons(quint16(QUrl(address).port()));
    service.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QVERIFY(::connect(client, reinterpret_cast<const sockaddr *>(&service), sizeof service) == 0);
    const auto sendBytes = [client](const QByteArray &bytes) {
        // MSG_NOSIGNAL makes a send on a connection closed by the other side return an error;
        // without it the signal SIGPIPE would end the test program.
        return ::send(client, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
    };
    QVERIFY(sendBytes("POST /register HTTP/1.1\nHost: 127.0.0.1\n") > 0);
    // Only time tells that the service has read the first part before the second comes.
    QTest::qWait(200);
    constexpr qint64 declared = 30'000'000;
    // Completes the head. This is the first point at which the service can see that the declared
    // body is over its limit.
    QVERIFY(sendBytes("Content-Length: " + QByteArray::number(declared) + "\n\n") > 0);
    const QByteArray chunk(64 * 1024, 'x');
    qint64 sent = 0;
    QElapsedTimer clock;
    clock.start();
    // Whole chunks are sent, so the total can pass the declared size by less than one chunk: 458
    // chunks make 30015488 bytes. The clock bounds a service that takes the data only in small
    // sips.
    while (sent < declared && clock.elapsed() < 10000) {
        const ssize_t taken = sendBytes(chunk);
        if (taken <= 0)
            break;
        // A send may take only part of the chunk; what was really taken is what counts.
        sent += taken;
    }
    QByteArray answer(4096, '\0');
    const ssize_t received = ::recv(client, answer.data(), size_t(answer.size()), 0);
    // recv gives -1 on a timeout or an error. That becomes an empty answer, and the check below
    // then fails with nothing to show.
    answer.truncate(std::max<qsizetype>(0, received));
    QVERIFY2(answer.startsWith("HTTP/1.1 413 "), answer.constData());
    // The drain goes on taking the body: one that stalls leaves the client hanging.
    QVERIFY2(sent >= 8'000'000, qPrintable(QStringLiteral("%1 bytes taken").arg(sent)));
    // Kept, the body would raise the peak by about what was sent; dropped, by next to nothing.
    const qint64 growth = peakResidentBytes(program.processId()) - peakBefore;
    // The bound follows what was really sent: 30015488 bytes allow growth below 7503872, and the
    // least amount accepted above allows 2000000.
    QVERIFY2(growth < sent / 4,
             qPrintable(QStringLiteral("peak +%1 bytes for %2 sent").arg(growth).arg(sent)));
}

// Runs the built program as an administrator would, on the database that the fixture's service has
// open. Exit code 1 means that the user was not found, and 2 that the command line was not
// understood.
void TestDevServiceHttp::programSetsLevels() {
    // Runs the program to its end and returns its exit code with what it wrote to standard error.
    // The database option goes first, so the arguments under test follow it as given.
    const auto run = [this](const QStringList &arguments) {
        QProcess program;
        program.start(QStringLiteral(DEVSERVICE_BINARY),
                      QStringList{QStringLiteral("--db"), f->databasePath()} + arguments);
        program.waitForFinished(30000);
        return std::pair(program.exitCode(), QString::fromUtf8(program.readAllStandardError()));
    };
    QVERIFY(QCoro::waitFor(f->api->registerUser(registrationFields("alice"))).success);

    QCOMPARE(
        run({QStringLiteral("set-level"), QStringLiteral(" Alice"), QStringLiteral("5")}).first, 0);
    // Read through the fixture's own store, so the change made by the other process must be
    // visible to a service that is already running.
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
    // Values that must be refused, by option. The addresses in turn lack a scheme, use another
    // scheme than http or https, lack a host, or carry a path, a user name or a query, none of
    // which belong in a bare origin.
    const QList<std::pair<const char *, QStringList>> refusedValues = {
        {"--digest-threads", {"0", "-1", "many"}},
        {"--token-days", {"0", "-1", "many"}},
        {"--registration-minutes", {"0", "-1", "many"}},
        {"--public-url",
         {"devbox:47800", "ftp://devbox", "http://", "http://devbox/api", "http://me@devbox",
          "http://devbox/?x=1"}}};
    for (const auto &[option, values] : refusedValues)
        for (const QString &value : values) {
            // None of these runs names a command, so a value wrongly accepted would leave the
            // program serving until the 30 seconds of waiting were over.
            const auto refused = run({QLatin1String(option), value});
            QCOMPARE(refused.first, 2);
            // The message has to name the option, or the user could not tell which one was wrong.
            QVERIFY2(refused.second.contains(QLatin1String(option)), qPrintable(refused.second));
        }
    // After all the refused runs the level is still the one set at the start.
    QCOMPARE(f->store->findUser(QStringLiteral("alice"))->level, 5);
}

void TestDevServiceHttp::programServesOnLoopbackWithClientVersion() {
    QProcess program;
    // Started as a login shell would start it, with few descriptors allowed until raised.
    program.setChildProcessModifier([] {
        // This runs in the child process before the program replaces it, so the test's own limit
        // stays as it is.
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        // The soft limit may not exceed the hard one, hence the smaller of the two.
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 256);
        setrlimit(RLIMIT_NOFILE, &limit);
    });
    QString output;
    const QString address = startProgram(
        program,
        {QStringLiteral("--db"), f->folder.filePath(QStringLiteral("served.sqlite")),
         QStringLiteral("--verbose"), QStringLiteral("--digest-threads"), QStringLiteral("3"),
         QStringLiteral("--token-days"), QStringLiteral("7"), QStringLiteral("--public-url"),
         QStringLiteral("https://devbox.example:8443/")},
        output);
    QVERIFY2(!address.isEmpty(), qPrintable(output));
    const ApiService client(address);
    // The number given on the command line must show up in the log, which proves that the option
    // took effect.
    QVERIFY2(output.contains(QStringLiteral("3 digest threads")), qPrintable(output));
    // Connections run out at the service's cap, not at a login shell's descriptor limit.
    QFile limits(QStringLiteral("/proc/%1/limits").arg(program.processId()));
    QVERIFY(limits.open(QIODevice::ReadOnly));
    // Captures the soft and the hard limit in that order. Non-blank text is matched instead of
    // digits because either can read "unlimited".
    static const QRegularExpression openFiles(QStringLiteral("Max open files +(\\S+) +(\\S+)"));
    const QRegularExpressionMatch descriptors =
        openFiles.match(QString::fromLatin1(limits.readAll()));
    QVERIFY(descriptors.hasMatch());
    // Equal values mean that the program raised its soft limit as far as the hard one allows.
    QCOMPARE(descriptors.captured(1), descriptors.captured(2));

    const ApiResult update = QCoro::waitFor(client.checkUpdate());
    QVERIFY2(update.success, qPrintable(update.toMapText()));
    QCOMPARE(update.data[QStringLiteral("latest_version")].toString(),
             QStringLiteral(DROVIK_VERSION));
    // The origin was given with a trailing slash. It must not be doubled in front of the installer
    // path.
    QCOMPARE(update.data[QStringLiteral("download_url")].toString(),
             QStringLiteral("https://devbox.example:8443") +
                 QLatin1String(HttpFront::installerPath));
    // Sends a password through the running program and has it create a one-time-password secret,
    // so the checks on the log below have something to find if either is written.
    QVERIFY(QCoro::waitFor(client.registerUser(registrationFields("carol"))).success);
    program.terminate();
    // The program has to end by itself on the polite request to stop. Once it has, the rest of its
    // log can be read in full.
    QVERIFY(program.waitForFinished(10000));
    // Nothing secret reaches the log: no key, no one-time-password secret.
    output += QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(!output.contains(QStringLiteral("correct horse")), qPrintable(output));
    QVERIFY2(!output.contains(QStringLiteral("secret")), qPrintable(output));
}

// Runs the tests with an event loop but without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(TestDevServiceHttp)
#include "tst_devservice_http.moc"
