/*
 * Runs the API client against a local fake HTTP service and checks both ends of each exchange: the
 * request the service recorded and the result the caller got. A test scripts the reply for a path
 * first, then makes the call and blocks on its coroutine while an event loop keeps turning.
 * Service and client are rebuilt before each test row, so scripted replies and recorded requests
 * do not carry over. Table-driven tests carry the call itself as a column, which lets one test
 * body serve several endpoints.
 */
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTcpSocket>
#include <QTest>

#include "json_literal.h"
#include <functional>

#include "fake_service.h"
#include "services/api_service.h"

using ApiCall = std::function<QCoro::Task<ApiResult>(const ApiService &client)>;
// QTest stores table values through Qt's meta-type system; these two declarations make the call
// wrapper and the scripted reply known to it, so both can be columns.
Q_DECLARE_METATYPE(ApiCall)
Q_DECLARE_METATYPE(ScriptedReply)

class TestApiService : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeService> service;
    // Bound to the base URL of the service made just before it. unreachableServiceFails() drops
    // the service alone and goes on using this client.
    std::unique_ptr<ApiService> api;

    // Blocks in a local event loop until the coroutine finishes, so network events are still
    // handled meanwhile. It dereferences the client, hence init() must have run.
    ApiResult run(const ApiCall &call) const { return QCoro::waitFor(call(*api)); }

private slots:
    // QTest calls this before each test function and before each row of a table. The service comes
    // first because the client needs its URL; the assignment also releases the previous row's
    // service with its scripts and request log.
    void init() {
        service = std::make_unique<FakeService>();
        api = std::make_unique<ApiService>(service->baseUrl());
    }

    // The body column is compared byte for byte, so key order, spacing and escaping all count. A
    // plain string literal streamed into a row is stored as a QString, which is why the byte
    // columns wrap theirs in QByteArray.
    void sendsExactRequest_data() {
        QTest::addColumn<ApiCall>("call");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");

        // The quote inside the token has to be escaped: t0k"en travels as t0k\"en within the JSON
        // string.
        QTest::newRow("auto_login")
            << ApiCall([](const ApiService &client) { return client.autoLogin("t0k\"en"); })
            << QByteArray("POST") << "/auto_login" << QByteArray("{\"token\":\"t0k\\\"en\"}");
        // The login is trimmed and lowercased ("  NeO " becomes "neo"), but the password keeps its
        // spaces, since they may belong to it. Without a code the field is still sent, as null.
        QTest::newRow("login step 1")
            << ApiCall([](const ApiService &client) { return client.login("  NeO ", " key "); })
            << QByteArray("POST") << "/login"
            << jsonLiteral("{'login':'neo','password':' key ','totp_code':null}");
        // With a code given, the same endpoint gets it trimmed: " 123456 " becomes "123456".
        QTest::newRow("login step 2")
            << ApiCall([](const ApiService &client) {
                   return client.login("Neo", "k", QString(" 123456 "));
               })
            << QByteArray("POST") << "/login"
            << jsonLiteral("{'login':'neo','password':'k','totp_code':'123456'}");
        QTest::newRow("register keeps the field order")
            << ApiCall([](const ApiService &client) {
                   return client.registerUser({{"login", "neo"},
                                               {"password", "p"},
                                               {"first_name", "Томас"},
                                               {"last_name", "A"},
                                               {"birth_date", "12.03.1990"},
                                               {"telegram", "@neo"}});
               })
            << QByteArray("POST") << "/register"
            << jsonLiteral("{'login':'neo','password':'p','first_name':'Томас','last_name':'A',"
                           "'birth_date':'12.03.1990','telegram':'@neo'}");
        // Both values are normalised as for login: " NEO" becomes "neo" and the code loses its
        // surrounding spaces.
        QTest::newRow("register/verify") << ApiCall([](const ApiService &client) {
            return client.verifyRegister(" NEO", " 654321 ");
        }) << QByteArray("POST") << "/register/verify"
                                         << jsonLiteral("{'login':'neo','code':'654321'}");
        // Unlike login, the name keeps its capital letter. The token is not part of the body; the
        // test expects it in the Authorization header instead.
        QTest::newRow("legal/accept") << ApiCall([](const ApiService &client) {
            return client.acceptLegal("Neo", "t0k.en-1");
        }) << QByteArray("POST") << "/legal/accept"
                                      << jsonLiteral("{'username':'Neo'}");
        // A GET with no body, yet the shared checks still expect the JSON content type on it.
        QTest::newRow("check_update")
            << ApiCall([](const ApiService &client) { return client.checkUpdate(); })
            << QByteArray("GET") << "/system/check_update" << QByteArray();
    }
    // Answers every row with an empty JSON object, which is enough for each endpoint to report
    // success, and then inspects the one recorded request.
    void sendsExactRequest() {
        QFETCH(ApiCall, call);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        service->script(path, ScriptedReply::json(200, "{}"));

        QVERIFY(run(call).success);
        // Has to stay ahead of first(), which needs a non-empty list: QCOMPARE leaves the function
        // on a mismatch.
        QCOMPARE(service->requests().size(), 1);
        const RecordedRequest &request = service->requests().first();
        QCOMPARE(request.method, method);
        QCOMPARE(request.path, path);
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(request.body, body);
        // Only the contract's acceptance proves who sends it, with the session's token.
        const QByteArray authorization =
            path == QLatin1String("/legal/accept") ? QByteArray("Bearer t0k.en-1") : QByteArray();
        QCOMPARE(request.header("Authorization"), authorization);
        // A header that was not sent reads as empty here, and the Authorization comparison above
        // relies on the same.
        for (const char *credentialHeader : {"Cookie", "X-Token"})
            QVERIFY(request.header(credentialHeader).isEmpty());
        // Beside the body's type, only what the HTTP transport itself always sends.
        const QSet<QByteArray> transportHeaders{"host",       "content-length",  "connection",
                                                "user-agent", "accept-encoding", "accept-language"};
        // Header names are case-insensitive in HTTP, so they are lowercased before the lookup.
        // Authorization passes only in the row that expects a token; any other extra header fails
        // the test and is printed with its value.
        for (const auto &[name, value] : request.headers)
            QVERIFY2(name.toLower() == "content-type" ||
                         transportHeaders.contains(name.toLower()) ||
                         (name.toLower() == "authorization" && !authorization.isEmpty()),
                     (name + ": " + value).constData());
    }

    // The rows pin down how a POST reply is sorted. Only status 200 with a JSON object is a
    // success. An object with another status is a refusal and gives its own error, or a general
    // text if it has none. A body that is not a JSON object counts as a network failure whatever
    // the status.
    void postOutcomes_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("error"); // a trailing "…" means "starts with"

        const QByteArray json = "application/json";
        QTest::newRow("200 object")
            << 200 << json << jsonLiteral("{'username':'neo'}") << true << "";
        // Status 200 alone is not enough: a page that does not parse as JSON must not pass for a
        // success.
        QTest::newRow("200 html") << 200 << QByteArray("text/html") << QByteArray("<html>hi</html>")
                                  << false << "СЕТЕВОЙ СБОЙ: …";
        QTest::newRow("401 with error")
            << 401 << json << jsonLiteral("{'error':'X'}") << false << "X";
        QTest::newRow("401 empty object")
            << 401 << json << QByteArray("{}") << false << "ОШИБКА СЕРВЕРА";
        // A null error is treated like a missing one, so the user gets the general text and not an
        // empty message.
        QTest::newRow("401 null error")
            << 401 << json << jsonLiteral("{'error':null}") << false << "ОШИБКА СЕРВЕРА";
        // An empty body is not JSON, so even a clear 401 turns into the network failure and not
        // into the general server error.
        QTest::newRow("401 empty body")
            << 401 << json << QByteArray() << false << "СЕТЕВОЙ СБОЙ: …";
        // Other 2xx codes are not successes; the body's error is reported just as it would be for
        // a 401.
        QTest::newRow("201 is a refusal")
            << 201 << json << jsonLiteral("{'error':'later'}") << false << "later";
        // This is valid JSON, but an array has no error field to read, so it is handled like an
        // unreadable body.
        QTest::newRow("500 array body")
            << 500 << json << QByteArray("[1,2]") << false << "СЕТЕВОЙ СБОЙ: …";
        QTest::newRow("500 text body")
            << 500 << json << jsonLiteral("'boom'") << false << "СЕТЕВОЙ СБОЙ: …";
        // The bytes FF and FE never occur in UTF-8. The reply must fail as a whole and not be
        // accepted with replacement characters in the value.
        QTest::newRow("invalid utf-8")
            << 200 << json << QByteArray("{\"a\":\"\xff\xfe\"}") << false << "СЕТЕВОЙ СБОЙ: …";
        // Byte E9 is "é" in Latin-1 but invalid on its own in UTF-8, so "café" comes out only if
        // the charset in the content type is honoured.
        QTest::newRow("latin-1 charset")
            << 401 << QByteArray("application/json; charset=iso-8859-1")
            << QByteArray("{\"error\":\"caf\xe9\"}") << false << "café";
    }
    // Sends every row through login(), so the table describes that call's handling of replies.
    void postOutcomes() {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(QString, error);
        // Filled field by field because the row chooses the content type along with the status and
        // body.
        service->script("/login", {status, body, contentType, 0, {}});

        const ApiResult result = QCoro::waitFor(api->login("neo", "key"));
        QCOMPARE(result.success, success);
        // The data must equal the parsed body. The early return keeps successful rows away from
        // the error checks below.
        if (success) {
            QCOMPARE(result.data, QJsonDocument::fromJson(body).object());
            return;
        }
        QVERIFY(result.error.isString());
        // chopped(1) drops the "…" marker, leaving "СЕТЕВОЙ СБОЙ: " as the required start. The
        // detail after it is left open; errors without the marker must match in full.
        if (error.endsWith(u'…'))
            QVERIFY2(result.error.toString().startsWith(error.chopped(1)),
                     qPrintable(result.error.toString()));
        else
            QCOMPARE(result.error.toString(), error);
    }

    // An error that is an object must arrive as that object, neither turned into text nor replaced
    // by the general message. That is why the error is a QJsonValue and not a string.
    void errorValueIsPassedUnchanged() {
        service->script("/login", ScriptedReply::json(403, jsonLiteral("{'error':{'code':7}}")));
        const ApiResult result = QCoro::waitFor(api->login("neo", "key"));
        QVERIFY(!result.success);
        QCOMPARE(result.error, QJsonValue(QJsonObject{{"code", 7}}));
    }

    // The reply stays readable beside the result: a caller may want more of a refusal than its
    // error. Only a body that was decoded is kept; the version query reads none but a 200's.
    void resultKeepsTheReply_data() {
        // An undefined value in the body column means that no body was kept, which is different
        // from an empty object that was decoded.
        QTest::addColumn<ApiCall>("call");
        QTest::addColumn<QString>("path");
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QJsonValue>("body");
        const ApiCall login([](const ApiService &client) { return client.login("neo", "key"); });
        const ApiCall check([](const ApiService &client) { return client.checkUpdate(); });
        const QString update = "/system/check_update";
        QTest::newRow("refusal with more than its error")
            << login << "/login"
            << ScriptedReply::json(429, jsonLiteral("{'error':'wait','retry_after':30}"))
            << QJsonValue(QJsonObject{{"error", "wait"}, {"retry_after", 30}});
        // The empty object was decoded, so it is kept as {} even though it held no error.
        QTest::newRow("refusal without an error")
            << login << "/login" << ScriptedReply::json(401, "{}") << QJsonValue(QJsonObject{});
        QTest::newRow("success") << login << "/login"
                                 << ScriptedReply::json(200, jsonLiteral("{'username':'neo'}"))
                                 << QJsonValue(QJsonObject{{"username", "neo"}});
        // The HTML cannot be decoded, so no body is kept, but the test still expects the status
        // 502.
        QTest::newRow("body not JSON")
            << login << "/login" << ScriptedReply{502, "<html/>", "text/html", 0, {}}
            << QJsonValue(QJsonValue::Undefined);
        // The body is valid JSON, yet it stays undefined because this query does not read a
        // refusal's body.
        QTest::newRow("version query refused")
            << check << update << ScriptedReply::json(500, jsonLiteral("{'error':'X'}"))
            << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("version query")
            << check << update << ScriptedReply::json(200, jsonLiteral("{'latest_version':'2'}"))
            << QJsonValue(QJsonObject{{"latest_version", "2"}});
    }
    void resultKeepsTheReply() {
        QFETCH(ApiCall, call);
        QFETCH(QString, path);
        QFETCH(ScriptedReply, reply);
        QFETCH(QJsonValue, body);
        service->script(path, reply);
        const ApiResult result = run(call);
        // The status is kept in every row, including those whose body could not be decoded or was
        // not read.
        QCOMPARE(result.status, reply.status);
        QCOMPARE(result.body, body);
        // On success the data and the kept body are the same object; on failure only the body
        // column is checked.
        if (result.success)
            QCOMPARE(result.data, body);
    }

    // Scripts one path three times; each new script takes the place of the one before. A refused
    // version query gives the fixed SERVER_ERROR, so the body's 'X' must not show up.
    void checkUpdateOutcomes() {
        service->script("/system/check_update",
                        ScriptedReply::json(500, jsonLiteral("{'error':'X'}")));
        ApiResult result = QCoro::waitFor(api->checkUpdate());
        QCOMPARE(result.error.toString(), QString("SERVER_ERROR"));

        // A 200 that is not JSON still fails with some message, but without the network prefix
        // that the POST calls put before theirs.
        service->script("/system/check_update", {200, "not json", "text/plain", 0, {}});
        result = QCoro::waitFor(api->checkUpdate());
        QVERIFY(!result.success);
        QVERIFY(!result.error.toString().isEmpty());
        QVERIFY(!result.error.toString().startsWith("СЕТЕВОЙ СБОЙ"));

        service->script("/system/check_update",
                        ScriptedReply::json(200, jsonLiteral("{'latest_version':'1.0.1'}")));
        result = QCoro::waitFor(api->checkUpdate());
        QVERIFY(result.success);
        QCOMPARE(result.data["latest_version"].toString(), QString("1.0.1"));
    }

    // The reply is held back for 6000 ms, longer than the client is willing to wait, so the call
    // has to end by its own deadline.
    void deadlineIsFiveSecondsInTotal() {
        service->script("/auto_login", ScriptedReply::json(200, "{}", 6000));
        QElapsedTimer clock;
        clock.start();
        const ApiResult result = QCoro::waitFor(api->autoLogin("t"));
        const qint64 elapsed = clock.elapsed();
        QVERIFY(!result.success);
        QVERIFY(result.error.toString().startsWith("СЕТЕВОЙ СБОЙ: "));
        // The lower bound leaves 100 ms for a timer that fires a little early. The upper bound
        // lies below the 6000 ms delay, so a call that simply waited for the reply would not pass.
        QVERIFY2(elapsed >= 4900 && elapsed < 5900, qPrintable(QString::number(elapsed)));
    }

    // With no answer at all there is no status and no body: the result must hold 0 and undefined,
    // not values that look like a reply.
    void unreachableServiceFails() {
        service.reset(); // nothing listens at the client's base URL any more
        ApiResult result = QCoro::waitFor(api->acceptLegal("neo", "t"));
        QVERIFY(result.error.toString().startsWith("СЕТЕВОЙ СБОЙ: "));
        QCOMPARE(result.status, 0);
        QVERIFY(result.body.isUndefined());
        // The version query fails too, but here only some error text is required, not the network
        // prefix.
        result = QCoro::waitFor(api->checkUpdate());
        QVERIFY(!result.success);
        QVERIFY(!result.error.toString().isEmpty());
        QCOMPARE(result.status, 0);
    }

    // Qt sends a request again by itself when its connection closes before the answer; a service
    // that drops the first connection must still see each call once, for every endpoint, and the
    // call fails. A later connection is answered, so a resend would show as a second request and,
    // for most endpoints, as a success.
    void droppedConnectionIsOneRequest_data() {
        // Only the call and its path are needed, since the reply is the same for every row.
        QTest::addColumn<ApiCall>("call");
        QTest::addColumn<QString>("path");
        QTest::newRow("auto_login")
            << ApiCall([](const ApiService &client) { return client.autoLogin("t0ken"); })
            << "/auto_login";
        QTest::newRow("login") << ApiCall([](const ApiService &client) {
            return client.login("neo", "key");
        }) << "/login";
        QTest::newRow("login with code") << ApiCall([](const ApiService &client) {
            return client.login("neo", "key", QString("123456"));
        }) << "/login";
        QTest::newRow("register") << ApiCall([](const ApiService &client) {
            return client.registerUser({{"login", "neo"}, {"password", "p"}});
        }) << "/register";
        QTest::newRow("register/verify") << ApiCall([](const ApiService &client) {
            return client.verifyRegister("neo", "654321");
        }) << "/register/verify";
        QTest::newRow("legal/accept")
            << ApiCall([](const ApiService &client) { return client.acceptLegal("neo", "t"); })
            << "/legal/accept";
        QTest::newRow("check_update")
            << ApiCall([](const ApiService &client) { return client.checkUpdate(); })
            << "/system/check_update";
    }
    void droppedConnectionIsOneRequest() {
        QFETCH(ApiCall, call);
        QFETCH(QString, path);
        // Counts handler runs. The handler refers to this local, so it may run only while this
        // function is active; the next init() replaces the service that holds it.
        int seen = 0;
        // The first request makes the count 1 and gets a dropped connection. A second would make
        // it 2 and get a normal 200 reply, which turns a hidden resend into a visible one.
        service->scriptHandler(path, [&seen](const RecordedRequest &) {
            if (++seen > 1)
                return ScriptedReply::json(200, jsonLiteral("{'username':'neo'}"));
            ScriptedReply dropped;
            // abort() closes the socket at once without writing anything, so the client sees the
            // connection end before any answer.
            dropped.writeRaw = [](QTcpSocket *socket) { socket->abort(); };
            return dropped;
        });

        const ApiResult result = run(call);
        // Let a resend that Qt might still have under way arrive before the count.
        QTest::qWait(200);
        qInfo("%s: %lld request(s)", qPrintable(path), qlonglong(service->requests().size()));
        QCOMPARE(service->requests().size(), 1);
        QVERIFY(!result.success);
        // The version query words its failures differently, so for that row failing is enough.
        if (path != QLatin1String("/system/check_update"))
            QVERIFY2(result.error.toString().startsWith("СЕТЕВОЙ СБОЙ: "),
                     qPrintable(result.error.toString()));
    }

    // A token the service sent is never allowed to end the header and start another.
    void tokenThatWouldSplitTheHeaderIsNotSent() {
        // A 200 is scripted on purpose: if the request did go out, the call would succeed. The
        // line break in the token would make "X-Injected: 1" a header of its own, so the call must
        // fail before anything is sent.
        service->script("/legal/accept", ScriptedReply::json(200, "{}"));
        const ApiResult result = QCoro::waitFor(api->acceptLegal("neo", "t\r\nX-Injected: 1"));
        QVERIFY(!result.success);
        QVERIFY(result.error.toString().startsWith("СЕТЕВОЙ СБОЙ: "));
        QCOMPARE(service->requests().size(), 0);
    }

    // Every row ends in a failure. The refused column tells whether the client turned the address
    // down itself or tried to connect and failed.
    void plainHttpOnlyToLoopback_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("refused");
        QTest::newRow("public host") << "http://drovik.example" << true;
        // A private network address is still another machine, so plain HTTP to it is refused like
        // a public host.
        QTest::newRow("private address") << "http://192.168.1.10:47800" << true;
        QTest::newRow("no scheme") << "drovik.example" << true;
        QTest::newRow("ftp") << "ftp://127.0.0.1" << true;
        // Loopback is allowed, so the client tries to connect; port 1 is expected to have no
        // listener, which gives an ordinary connection error.
        QTest::newRow("localhost") << "http://localhost:1" << false;
        QTest::newRow("ipv6 loopback") << "http://[::1]:1" << false;
    }
    void plainHttpOnlyToLoopback() {
        QFETCH(QString, base);
        QFETCH(bool, refused);
        // Uses a client of its own for the row's address; the one made in init() is not involved.
        const ApiService elsewhere(base);
        const ApiResult result = QCoro::waitFor(elsewhere.login("neo", "secret"));
        QVERIFY(!result.success);
        const QString error = result.error.toString();
        QVERIFY(error.startsWith("СЕТЕВОЙ СБОЙ: "));
        // All rows share the network prefix, so only these words separate a rejected address from
        // a failed connection. The comparison works both ways: a loopback row must contain none of
        // them.
        QCOMPARE(error.contains("refusing") || error.contains("malformed") ||
                     error.contains("unsupported"),
                 refused);
    }

    // Both calls are under way before either is awaited, and the one started second is answered
    // first. If the client kept per-call state in itself, the answers could end up with the wrong
    // caller.
    void overlappingCallsShareNothing() {
        service->script("/login", ScriptedReply::json(200, jsonLiteral("{'who':'slow'}"), 300));
        service->script("/auto_login", ScriptedReply::json(200, jsonLiteral("{'who':'fast'}")));
        auto slow = api->login("a", "b");
        auto fast = api->autoLogin("t");
        QCOMPARE(QCoro::waitFor(fast).data["who"].toString(), QString("fast"));
        QCOMPARE(QCoro::waitFor(slow).data["who"].toString(), QString("slow"));
    }

    // A map is written with its keys in the order the service sent them, at every depth.
    void mapTextKeepsTheServiceOrder_data() {
        // QJsonObject keeps its keys sorted, so the order has to come from the reply's text. Most
        // rows therefore list keys in an order that sorting would change.
        QTest::addColumn<ApiCall>("call");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        const ApiCall check([](const ApiService &client) { return client.checkUpdate(); });
        const ApiCall login([](const ApiService &client) { return client.login("neo", "key"); });
        const QString update = "/system/check_update";
        // Sorting would put download_url first, so this row fails if the order is lost; the next
        // one has the same content the other way round.
        QTest::newRow("version first")
            << check << update << 200
            << jsonLiteral("{'latest_version':'1.0.1','download_url':'http://u/s.exe'}")
            << "{success: true, data: {latest_version: 1.0.1, download_url: http://u/s.exe}}";
        QTest::newRow("address first")
            << check << update << 200
            << jsonLiteral("{'download_url':'http://u/s.exe','latest_version':'1.0.1'}")
            << "{success: true, data: {download_url: http://u/s.exe, latest_version: 1.0.1}}";
        QTest::newRow("nested maps and lists")
            << check << update << 200
            << jsonLiteral(" { 'z' : [ {'y':true, 'x':null}, 3 ], 'b' : {'d':1.5,'c':{}} } ")
            << "{success: true, data: {z: [{y: true, x: null}, 3], b: {d: 1.5, c: {}}}}";
        // Finding a map's order by joined path would mix these up: the key "a/b" looks like b
        // inside a, and "a~1b" looks like "a/b" escaped as in a JSON Pointer. Each map has its own
        // keys in unsorted order, so a mix-up shows.
        QTest::newRow("a key with a slash, beside a nested one")
            << check << update << 200
            << jsonLiteral("{'a/b':{'z':1,'y':2},'a':{'b':{'d':1,'c':2}},'a~1b':{'w':0,'v':0}}")
            << "{success: true, data: {a/b: {z: 1, y: 2}, a: {b: {d: 1, c: 2}}, a~1b: {w: 0, v: "
               "0}}}";
        QTest::newRow("escaped keys")
            << check << update << 200 << jsonLiteral("{'\\u00e9':1,'\\'q\\'':2,'a':3}")
            << "{success: true, data: {é: 1, \"q\": 2, a: 3}}";
        // The second b replaces the value 1 with a map but keeps the first b's place ahead of a.
        // The order inside must be that of the later map: y, then x.
        QTest::newRow("a key given twice: first place, last value")
            << check << update << 200 << jsonLiteral("{'b':1,'a':2,'b':{'y':0,'x':0}}")
            << "{success: true, data: {b: {y: 0, x: 0}, a: 2}}";
        // The token is masked where it stands, so the text can be shown without it and the other
        // keys do not move.
        QTest::newRow("profile, token hidden in its place")
            << login << "/login" << 200
            << jsonLiteral("{'username':'neo','token':'s3cret','level':'5'}")
            << "{success: true, data: {username: neo, token: ***, level: 5}}";
        // Only the error is printed, not its sibling. The order must come from the map under
        // "error": reason before code, although sorting would swap them.
        QTest::newRow("refusal with a map as its error")
            << login << "/login" << 403
            << jsonLiteral("{'other':{'b':0,'a':0},'error':{'reason':'x','code':7}}")
            << "{success: false, error: {reason: x, code: 7}}";
    }
    void mapTextKeepsTheServiceOrder() {
        QFETCH(ApiCall, call);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        service->script(path, ScriptedReply::json(status, body));
        QCOMPARE(run(call).toMapText(), text);
    }

    // These results are built by hand without a reply, so there is no service order to follow and
    // the keys come out sorted: list before n, although n was given first.
    void mapTextForm() {
        const ApiResult ok = ApiResult::ok(QJsonObject{
            {"latest_version", "1.0.1"}, {"n", 5}, {"list", QJsonArray{true, QJsonValue()}}});
        QCOMPARE(
            ok.toMapText(),
            QString("{success: true, data: {latest_version: 1.0.1, list: [true, null], n: 5}}"));
        QCOMPARE(ApiResult::failure("SERVER_ERROR").toMapText(),
                 QString("{success: false, error: SERVER_ERROR}"));
    }
};

// The tests need an event loop and sockets but no windows, so they run without a GUI application.
QTEST_GUILESS_MAIN(TestApiService)
#include "tst_api_service.moc"
