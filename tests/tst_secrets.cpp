#include <QTest>
#include <cstdio>
#include <functional>

#include "drovik_app.h"
#include "fake_platform.h"
#include "fake_service.h"
#include "json_literal.h"
#include "memory_store.h"
#include "output_capture.h"
#include "screens/dashboard_screen.h"
#include "services/api_service.h"
#include "services/secure_storage.h"
#include "welcome_screen.h"

namespace {

const QString token = QStringLiteral("tok-5ecret-7f3a9c2e");

// A profile reply that carries the token, as "login" and "register/verify" send it.
QByteArray profileWithToken() {
    return jsonLiteral("{'username':'neo','level':3,'first_name':'Thomas','token':'") +
           token.toUtf8() + jsonLiteral("'}");
}

// What one scenario leaves behind: the results it received and the application it ran, if any.
struct SecretsFixture {
    FakeService *service = nullptr;
    MemoryStore *store = nullptr;
    QList<ApiResult> results;
    std::unique_ptr<DrovikApp> app;

    template <typename Screen> bool waitForScreen() {
        return QTest::qWaitFor([this] { return qobject_cast<Screen *>(app->currentScreen()); },
                               5000);
    }
};

// A road through the program on which the token is handled. Returns false when the road could
// not be walked to its end (the check would then prove nothing).
using Scenario = std::function<bool(SecretsFixture &)>;

bool logIn(SecretsFixture &f) {
    f.service->script("/login", ScriptedReply::json(200, profileWithToken()));
    f.results << QCoro::waitFor(ApiService::login("neo", "key", QString("123456")));
    return f.results.last().success;
}

bool bootWithStoredToken(SecretsFixture &f) {
    f.store->values.insert(SecureStorage::tokenKey, token);
    f.service->script("/auto_login", ScriptedReply::json(200, profileWithToken()));
    f.results << QCoro::waitFor(ApiService::autoLogin(token));
    f.app = std::make_unique<DrovikApp>();
    return f.results.last().success && f.waitForScreen<DrovikDashboardScreen>();
}

bool bootWithRefusedToken(SecretsFixture &f) {
    f.store->values.insert(SecureStorage::tokenKey, token);
    f.service->script("/auto_login", ScriptedReply::json(401, "{\"error\":{\"token\":\"" +
                                                                  token.toUtf8() + "\"}}"));
    f.results << QCoro::waitFor(ApiService::autoLogin(token));
    f.app = std::make_unique<DrovikApp>();
    return !f.results.last().success && f.waitForScreen<WelcomeScreen>() &&
           !f.store->values.contains(SecureStorage::tokenKey);
}

bool deleteToken(SecretsFixture &f) {
    f.store->values.insert(SecureStorage::tokenKey, token);
    QCoro::waitFor(SecureStorage::deleteToken());
    return !f.store->values.contains(SecureStorage::tokenKey);
}

} // namespace

Q_DECLARE_METATYPE(Scenario)

class TestSecrets : public QObject {
    Q_OBJECT

private slots:
    // New roads that touch the token (log-out, the dialog) join this table.
    void tokenIsNeverShown_data() {
        QTest::addColumn<Scenario>("scenario");
        QTest::addColumn<QString>("printedLine"); // a line the road prints, proof it was walked
        const QString versionReply = "[DEBUG] ОТВЕТ СЕРВЕРА: {success: true, data: {";
        QTest::newRow("log-in") << Scenario(logIn) << "";
        QTest::newRow("boot with a stored token") << Scenario(bootWithStoredToken) << versionReply;
        QTest::newRow("boot with a refused token")
            << Scenario(bootWithRefusedToken) << versionReply;
        QTest::newRow("token deleted") << Scenario(deleteToken) << "";
    }
    void tokenIsNeverShown() {
        QFETCH(Scenario, scenario);
        QFETCH(QString, printedLine);
        const auto service = startFakeService();
        // The version reply is printed whole; here it carries the token too.
        service->script(
            "/system/check_update",
            ScriptedReply::json(200, jsonLiteral("{'latest_version':'1.0.0','token':'") +
                                         token.toUtf8() + jsonLiteral("'}")));
        installFakePlatform(); // the version the service names: no update
        SecretsFixture fixture{service.get(), installMemoryStore(), {}, {}};

        OutputCapture capture;
        // Proof that the capture sees both ways a line can leave the program.
        std::fputs("[DEBUG] capture works\n", stdout);
        qWarning("capture works on the message channel");
        const bool walked = scenario(fixture);
        fixture.app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QByteArray printed = capture.finish();

        QVERIFY(walked);
        QVERIFY(printed.contains("[DEBUG] capture works"));
        QVERIFY(printed.contains("capture works on the message channel"));
        QVERIFY2(printed.contains(printedLine.toUtf8()), printed.constData());
        QVERIFY2(!printed.contains(token.toUtf8()), printed.constData());
        for (const ApiResult &result : std::as_const(fixture.results))
            QVERIFY2(!result.toMapText().contains(token), qPrintable(result.toMapText()));
        for (const RecordedRequest &request : service->requests()) {
            QVERIFY(!request.path.contains(token));
            for (const auto &[name, value] : request.headers)
                QVERIFY2(!value.contains(token.toUtf8()), name.constData());
        }
    }
};

QTEST_MAIN(TestSecrets)
#include "tst_secrets.moc"
