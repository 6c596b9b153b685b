#include <QTest>
#include <cstdio>
#include <functional>

#include "auth_harness.h"
#include "clock_steps.h"
#include "json_literal.h"
#include "output_capture.h"

namespace {

const QString token = QStringLiteral("tok-5ecret-7f3a9c2e");

// A reply body with the token in it, as "login" and "register/verify" send it; a hostile
// service may put it anywhere.
QByteArray withToken(const char *singleQuotedBefore, const char *singleQuotedAfter = "'}") {
    return jsonLiteral(singleQuotedBefore) + token.toUtf8() + jsonLiteral(singleQuotedAfter);
}

QByteArray profileWithToken() {
    return withToken("{'username':'neo','level':3,'first_name':'Thomas','token':'");
}

// One road through the program on which the token is handled, and the results it received.
struct SecretsRun {
    // The boot's pauses: the clock outlives the windows.
    ManualClock clock;
    AuthHarness h{clock};
    QList<ApiResult> results;

    template <typename Screen> bool waitForScreen() {
        return advanceUntil(
            clock, [this] { return qobject_cast<Screen *>(h.app->currentScreen()) != nullptr; });
    }
    // Starts the program afresh, from its boot screen, with the token stored.
    void bootTo(const ScriptedReply &autoLogin) {
        h.store->values.insert(SecureStorage::tokenKey, token);
        h.service->script("/auto_login", autoLogin);
        h.app = std::make_unique<DrovikApp>(h.services);
        h.app->show();
    }
};

// Returns false when the road could not be walked to its end (the check would prove nothing).
using Scenario = std::function<bool(SecretsRun &)>;

bool logInThroughTheClient(SecretsRun &run) {
    run.h.service->script("/login", ScriptedReply::json(200, profileWithToken()));
    run.results << QCoro::waitFor(run.h.services.api.login("neo", "key", QString("123456")));
    return run.results.last().success;
}

bool logInThroughTheDialog(SecretsRun &run) {
    run.h.service->script("/login", ScriptedReply::json(200, profileWithToken()));
    if (!run.h.open())
        return false;
    run.h.type("identifier", "neo");
    run.h.type("securityKey", "key");
    run.h.pressStepButton();
    return run.waitForScreen<DrovikDashboardScreen>() && run.h.storedToken() == token;
}

bool bootWithStoredToken(SecretsRun &run) {
    run.bootTo(ScriptedReply::json(200, profileWithToken()));
    run.results << QCoro::waitFor(run.h.services.api.autoLogin(token));
    return run.waitForScreen<DrovikDashboardScreen>();
}

bool bootWithRefusedToken(SecretsRun &run) {
    // A service that echoes the refused token back in its error.
    const ScriptedReply refusal = ScriptedReply::json(401, withToken("{'error':{'token':'", "'}}"));
    run.bootTo(refusal);
    run.results << QCoro::waitFor(run.h.services.api.autoLogin(token));
    return run.waitForScreen<WelcomeScreen>() && !run.h.storedToken();
}

bool logOutFromTheConsole(SecretsRun &run) {
    run.bootTo(ScriptedReply::json(200, profileWithToken()));
    if (!run.waitForScreen<DrovikDashboardScreen>())
        return false;
    auto *terminate = run.h.app->currentScreen()->findChild<HackerButton *>();
    if (!terminate)
        return false;
    QTest::mouseClick(terminate, Qt::LeftButton, {}, terminate->rect().center());
    return run.waitForScreen<WelcomeScreen>() && !run.h.storedToken();
}

bool deleteToken(SecretsRun &run) {
    run.h.store->values.insert(SecureStorage::tokenKey, token);
    QCoro::waitFor(run.h.services.storage.deleteToken());
    return !run.h.storedToken();
}

} // namespace

Q_DECLARE_METATYPE(Scenario)

class TestSecrets : public QObject {
    Q_OBJECT

private slots:
    // New roads that touch the token join this table.
    void tokenIsNeverShown_data() {
        QTest::addColumn<Scenario>("scenario");
        QTest::addColumn<QString>("printedLine"); // a line the road prints, proof it was walked
        const QString versionReply = "[DEBUG] ОТВЕТ СЕРВЕРА: {success: true, data: {";
        QTest::newRow("log-in") << Scenario(logInThroughTheClient) << "";
        QTest::newRow("log-in through the dialog") << Scenario(logInThroughTheDialog) << "";
        QTest::newRow("boot with a stored token") << Scenario(bootWithStoredToken) << versionReply;
        QTest::newRow("boot with a refused token")
            << Scenario(bootWithRefusedToken) << versionReply;
        QTest::newRow("log-out") << Scenario(logOutFromTheConsole) << versionReply;
        QTest::newRow("token deleted") << Scenario(deleteToken) << "";
    }
    void tokenIsNeverShown() {
        QFETCH(Scenario, scenario);
        QFETCH(QString, printedLine);
        auto run = std::make_unique<SecretsRun>();
        // The version reply is printed whole; here it carries the token too.
        run->h.service->script(
            "/system/check_update",
            ScriptedReply::json(200, withToken("{'latest_version':'1.0.0','token':'")));
        // The harness's platform runs the version the service names: no update.

        OutputCapture capture;
        // Proof that the capture sees both ways a line can leave the program.
        std::fputs("[DEBUG] capture works\n", stdout);
        qWarning("capture works on the message channel");
        const bool walked = scenario(*run);
        const QList<RecordedRequest> requests = run->h.service->requests();
        const QList<ApiResult> results = run->results;
        run.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QByteArray printed = capture.finish();

        QVERIFY(walked);
        QVERIFY(printed.contains("[DEBUG] capture works"));
        QVERIFY(printed.contains("capture works on the message channel"));
        QVERIFY2(printed.contains(printedLine.toUtf8()), printed.constData());
        QVERIFY2(!printed.contains(token.toUtf8()), printed.constData());
        for (const ApiResult &result : results)
            QVERIFY2(!result.toMapText().contains(token), qPrintable(result.toMapText()));
        for (const RecordedRequest &request : requests) {
            QVERIFY(!request.path.contains(token));
            for (const auto &[name, value] : request.headers)
                QVERIFY2(!value.contains(token.toUtf8()), name.constData());
        }
    }
};

QTEST_MAIN(TestSecrets)
#include "tst_secrets.moc"
