/*
 * Runs the app from its boot screen to the screen that follows and checks which one opens, what
 * becomes of the stored token and which steps were shown. init scripts an update check that finds
 * nothing new, so a test adds only its token, store failures and login reply before calling
 * startBoot. That builds the app and logs each state in steps, and waitForScreen then advances the
 * manual clock until the wanted screen is current. Refusals delete the token, while replies of the
 * wrong shape and store failures leave it.
 */
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include "app/drovik_app.h"
#include "auth/welcome_screen.h"
#include "boot/boot_screen.h"
#include "boot_step.h"
#include "clock_steps.h"
#include "console/dashboard_screen.h"
#include "held_reply.h"
#include "json_literal.h"
#include "test_services.h"

// Allows whole replies to be used as a QTest data column.
Q_DECLARE_METATYPE(ScriptedReply)

class TestBootScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<ManualClock> clock;
    std::unique_ptr<FakeService> service;
    std::unique_ptr<TestServices> services;
    MemoryStore *store = nullptr;
    std::unique_ptr<DrovikApp> app;
    // One entry for the state at construction, then one for each stateChanged, so neighbours may
    // be equal.
    QList<BootStep> steps;

    // Set up the store and the login reply before calling this. The first state is entered by hand
    // because the signal is connected only after the screen exists; it also means steps.last() has
    // an entry to return before any signal comes.
    void startBoot() {
        app = std::make_unique<DrovikApp>(*services);
        auto *boot = qobject_cast<BootScreen *>(app->currentScreen());
        QVERIFY(boot);
        steps = {{boot->status(), boot->progress(), boot->isUpdating()}};
        connect(boot, &BootScreen::stateChanged, this, [this, boot] {
            steps << BootStep{boot->status(), boot->progress(), boot->isUpdating()};
        });
    }

    // The condition assigns the cast result as it tests it, so screen stays null until the current
    // screen has the requested type. On a timeout the result is null, which callers turn into a
    // failure with QVERIFY.
    template <typename Screen> Screen *waitForScreen(int timeoutMs = 3000) {
        Screen *screen = nullptr;
        const auto shown = [&] { return (screen = qobject_cast<Screen *>(app->currentScreen())); };
        return advanceUntil(*clock, shown, timeoutMs) ? screen : nullptr;
    }

    // Reads the map directly, so failReads doesn't affect it and the read counter is left alone.
    // An absent key gives nullopt, which differs from a stored empty token.
    std::optional<QString> storedToken() const {
        return store->values.contains(SecureStorage::tokenKey)
                   ? std::optional(store->values.value(SecureStorage::tokenKey))
                   : std::nullopt;
    }

private slots:
    void init() {
        clock = std::make_unique<ManualClock>();
        service = std::make_unique<FakeService>();
        service->script("/system/check_update",
                        ScriptedReply::json(200, jsonLiteral("{'latest_version':'1.0.0'}")));
        // The platform reports 1.0.0, the version the service names: no update.
        services = std::make_unique<TestServices>(*service, *clock);
        store = services->store;
    }
    void cleanup() {
        // The app is destroyed before the clock it runs on.
        app.reset();
        clock.reset();
        steps.clear();
    }

    void noTokenGoesToWelcomeWithoutLogin() {
        startBoot();
        QVERIFY(waitForScreen<WelcomeScreen>());
        QVERIFY(service->requestsTo("/auto_login").isEmpty());
        // The vault check is the last step shown, so the boot never claimed to have found a token.
        QCOMPARE(steps.last().status, QString("[ ПРОВЕРКА ЛОКАЛЬНОГО СЕЙФА... ]"));
    }

    // A refusal, a server error and a body that isn't JSON all cost the user the token. JSON of
    // the wrong shape doesn't; see unusableOutcomesKeepTheToken.
    void refusedTokenIsDeleted_data() {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::newRow("refused") << ScriptedReply::json(401, jsonLiteral("{'error':'BAD TOKEN'}"));
        QTest::newRow("server error") << ScriptedReply::json(500, "{}");
        QTest::newRow("not json") << ScriptedReply{200, "<html/>", "text/html", 0, {}};
    }
    void refusedTokenIsDeleted() {
        QFETCH(ScriptedReply, reply);
        store->values.insert(SecureStorage::tokenKey, "old-token");
        service->script("/auto_login", reply);
        startBoot();
        QVERIFY(waitForScreen<WelcomeScreen>());
        // A single request shows that a failed login isn't tried again.
        QCOMPARE(service->requestsTo("/auto_login").size(), 1);
        QCOMPARE(service->requestsTo("/auto_login").first().body,
                 jsonLiteral("{'token':'old-token'}"));
        QVERIFY(!storedToken());
    }

    void silentServiceGivesUpAfterFiveSeconds() {
        store->values.insert(SecureStorage::tokenKey, "old-token");
        // The reply is set later than the 7000 allowed below, so it can't be what ends the wait.
        // An object without a username would also leave the token in place, so its deletion points
        // to the deadline.
        service->script("/auto_login", ScriptedReply::json(200, "{}", 8000));
        startBoot();
        const QString tokenFound = QStringLiteral("[ ТОКЕН НАЙДЕН. СВЯЗЬ С УЗЛОМ... ]");
        // Brings the boot to the login step first, so that the pauses before it aren't counted in
        // the measured time.
        QVERIFY(advanceUntil(*clock, [&] { return steps.last().status == tokenFound; }));
        // The service's deadline is real time, so the wait is too.
        QElapsedTimer waited;
        waited.start();
        QVERIFY(waitForScreen<WelcomeScreen>(7000));
        // The limits leave room around five seconds for timer delays and a busy machine.
        QVERIFY2(waited.elapsed() >= 4500 && waited.elapsed() <= 6000,
                 qPrintable(QString::number(waited.elapsed())));
        QVERIFY(!storedToken());
    }

    void acceptedTokenOpensConsoleWithNamesAsSent() {
        store->values.insert(SecureStorage::tokenKey, "good-token");
        service->script(
            "/auto_login",
            ScriptedReply::json(200, jsonLiteral("{'username':'neo','level':'3','first_name':"
                                                 "'Томас','last_name':'anderson'}")));
        startBoot();
        auto *console = waitForScreen<DrovikDashboardScreen>();
        QVERIFY(console);
        // The lower-case surname must come through unchanged, and the level stays text.
        QCOMPARE(console->profile().firstName, QString("Томас"));
        QCOMPARE(console->profile().lastName, QString("anderson"));
        QCOMPARE(console->profile().level, QString("3"));
        QCOMPARE(storedToken(), std::optional<QString>("good-token"));

        const QList<BootStep> expected{
            {"[ ИНИЦИАЛИЗАЦИЯ ЯДРА DROVIK OS... ]", 0.1, false},
            {"[ СИНХРОНИЗАЦИЯ ВЕРСИИ С ЯДРОМ... ]", 0.1, false},
            {"[ ПРОВЕРКА ЛОКАЛЬНОГО СЕЙФА... ]", 0.4, false},
            {"[ ТОКЕН НАЙДЕН. СВЯЗЬ С УЗЛОМ... ]", 0.7, false},
            {"[ ДОСТУП РАЗРЕШЕН. ЗАПУСК... ]", 1.0, false},
        };
        // Drops only repeats that follow each other: A, A, B becomes A, B, while A, B, A keeps all
        // three. A return to an earlier step would therefore still fail the comparison.
        QList<BootStep> distinct;
        for (const BootStep &step : steps)
            if (distinct.isEmpty() || !(distinct.last() == step))
                distinct << step;
        // QCOMPARE leaves the test on a mismatch, so the loop below can't index past the end of
        // distinct.
        QCOMPARE(distinct.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QCOMPARE(distinct[i].status, expected[i].status);
            // QCOMPARE allows floating-point values a tiny relative difference, so 0.7 needn't
            // match to the last bit.
            QCOMPARE(distinct[i].progress, expected[i].progress);
            QCOMPARE(distinct[i].isUpdating, expected[i].isUpdating);
        }
    }

    // Replies that cannot open the console, and stores that fail: the welcome screen follows and
    // the token stays where it was.
    void unusableOutcomesKeepTheToken_data() {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<bool>("failRemoval");
        QTest::newRow("data is a list") << ScriptedReply::json(200, "[1]") << false;
        QTest::newRow("no username")
            << ScriptedReply::json(200, jsonLiteral("{'first_name':'A'}")) << false;
        QTest::newRow("name not text")
            << ScriptedReply::json(200, jsonLiteral("{'username':'neo','first_name':[1]}"))
            << false;
        // This 401 would normally delete the token, as in refusedTokenIsDeleted; here the removal
        // fails, and the boot must still reach the welcome screen.
        QTest::newRow("deletion fails")
            << ScriptedReply::json(401, jsonLiteral("{'error':'X'}")) << true;
    }
    void unusableOutcomesKeepTheToken() {
        QFETCH(ScriptedReply, reply);
        QFETCH(bool, failRemoval);
        store->values.insert(SecureStorage::tokenKey, "kept");
        // Has to be set before the boot starts, because the removal happens during it.
        store->failRemovals = failRemoval;
        service->script("/auto_login", reply);
        startBoot();
        QVERIFY(waitForScreen<WelcomeScreen>());
        QCOMPARE(storedToken(), std::optional<QString>("kept"));
    }

    // A failed read must neither start a login nor delete the token that couldn't be read.
    void unreadableStoreCountsAsNoToken() {
        store->values.insert(SecureStorage::tokenKey, "kept");
        store->failReads = true;
        startBoot();
        QVERIFY(waitForScreen<WelcomeScreen>());
        QVERIFY(service->requestsTo("/auto_login").isEmpty());
        QCOMPARE(storedToken(), std::optional<QString>("kept"));
    }

    // Once the boot screen is drawn, the store is asked for the token while the boot waits, and a
    // kept token forecasts the console; the vault check takes that answer and asks no more. A
    // screen never drawn asks at the check and forecasts nothing.
    void theStoreIsAskedOnceTheScreenIsDrawn_data() {
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("tokenKept");
        QTest::newRow("drawn, no token") << true << false;
        QTest::newRow("drawn, a token the service refuses") << true << true;
        QTest::newRow("never drawn, no token") << false << false;
        QTest::newRow("never drawn, a token the service refuses") << false << true;
    }
    void theStoreIsAskedOnceTheScreenIsDrawn() {
        QFETCH(bool, shown);
        QFETCH(bool, tokenKept);
        if (tokenKept)
            store->values.insert(SecureStorage::tokenKey, "old-token");
        // Scripted for every row, though only rows with a token send the request. The refusal
        // brings all four rows to the welcome screen.
        service->script("/auto_login", ScriptedReply::json(401, jsonLiteral("{'error':'X'}")));
        startBoot();
        auto *boot = qobject_cast<BootScreen *>(app->currentScreen());
        // Attached before the window is shown, so a forecast made on drawing is caught.
        QSignalSpy forecasts(boot, &BootScreen::consoleLikely);
        // Stays at -1 if the vault check is never reached, which fails both expected values.
        int readsAtVaultCheck = -1;
        connect(boot, &BootScreen::stateChanged, this, [this, boot, &readsAtVaultCheck] {
            if (boot->status() == QStringLiteral("[ ПРОВЕРКА ЛОКАЛЬНОГО СЕЙФА... ]"))
                readsAtVaultCheck = store->reads;
        });
        if (shown) {
            app->show();
            // Makes sure the window has really appeared before the clock moves on towards the
            // vault check.
            QVERIFY(QTest::qWaitForWindowExposed(app.get()));
        }
        QVERIFY(waitForScreen<WelcomeScreen>());
        // A drawn screen has read the store once by the time this status appears. One never drawn
        // has read it 0 times and does so only afterwards, which brings both to the total of 1
        // below.
        QCOMPARE(readsAtVaultCheck, shown ? 1 : 0);
        QCOMPARE(store->reads, 1);
        QCOMPARE(forecasts.size(), shown && tokenKept ? 1 : 0);
    }

    // Replaces the boot screen while its login is waiting for an answer, then accepts the token.
    // The late success must not open the console over the new screen.
    void replacedBootScreenStopsQuietly() {
        store->values.insert(SecureStorage::tokenKey, "tok");
        HeldReply acceptance;
        service->script("/auto_login", acceptance.reply());
        startBoot();
        // The reply must be held before the screen is replaced, or the login might not have been
        // under way.
        QVERIFY(advanceUntil(*clock, [&acceptance] { return acceptance.isHeld(); }));
        auto *elsewhere = new QWidget;
        app->replaceScreen(elsewhere);
        acceptance.answer(200, jsonLiteral("{'username':'neo'}"));
        // Without this wait the last check could pass merely because the answer hadn't arrived
        // yet.
        QTRY_VERIFY(acceptance.isTakenIn());
        QCOMPARE(app->currentScreen(), elsewhere);
    }
};

QTEST_MAIN(TestBootScreen)
#include "tst_boot_screen.moc"
