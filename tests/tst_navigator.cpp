/*
 * Drives the application window through its screens by emitting their signals by hand, then checks
 * which screen, dialog or notice the window shows. For each test, init() makes a clock and the
 * services built on it. The test then creates the window, usually through start(), emits an
 * outcome and reads the result back through current(), modalDialog() or notice(). The checks
 * follow an emit directly with no event loop in between, so the window has to switch within the
 * emit itself.
 */
#include <QPointer>
#include <QTest>

#include "app/drovik_app.h"
#include "app/notice_bar.h"
#include "auth/auth_modal.h"
#include "auth/welcome_screen.h"
#include "boot/boot_screen.h"
#include "console/dashboard_screen.h"
#include "core/manual_clock.h"
#include "test_services.h"

// Which screen follows which outcome. The screens' outcomes are raised directly: what leads to
// them is each screen's own test.
class TestNavigator : public QObject {
    Q_OBJECT

    std::unique_ptr<ManualClock> clock;
    // Nothing answers its client: a boot screen left running finds no service and no token.
    std::unique_ptr<TestServices> services;
    // Built from *services, so a test can create it only after init() has run.
    std::unique_ptr<DrovikApp> app;

    static ConsoleProfile profile() {
        ConsoleProfile console;
        console.username = QStringLiteral("operator_7");
        console.level = QStringLiteral("1");
        console.firstName = QStringLiteral("ИВАН");
        console.lastName = QStringLiteral("ПЕТРОВ");
        return console;
    }

    // Hands back the pointer it was given with its concrete type kept, so the caller can emit that
    // screen's own signals. Calling it again within a test replaces the previous window.
    template <typename Screen> Screen *start(Screen *screen) {
        app = std::make_unique<DrovikApp>(*services, screen);
        app->resize(1280, 720);
        app->show();
        return screen;
    }

    // Null when the screen on show is of another type, so QVERIFY(current<X>()) is a check of the
    // type.
    template <typename Screen> Screen *current() const {
        return qobject_cast<Screen *>(app->currentScreen());
    }

private slots:
    void initTestCase() { DrovikApp::applyTheme(); }
    void init() {
        clock = std::make_unique<ManualClock>();
        services = std::make_unique<TestServices>(TestServices::nowhere, *clock);
    }
    void cleanup() {
        app.reset();
        // The boot screens raised here were replaced during their first pause, which ends now
        // rather than being left a suspended frame that LeakSanitizer would count as lost.
        clock.reset();
    }

    // Bypasses start(), because here the window has to choose its first screen itself.
    void theWindowStartsWithTheBootScreen() {
        app = std::make_unique<DrovikApp>(*services);
        QVERIFY(current<BootScreen>());
    }

    void bootLeadsToTheConsoleOrTheWelcomeScreen() {
        BootScreen *boot = start(new BootScreen(*services));
        emit boot->consoleReady(profile());
        QVERIFY(current<DrovikDashboardScreen>());
        QCOMPARE(current<DrovikDashboardScreen>()->profile().username,
                 QStringLiteral("operator_7"));

        // A second window with a new boot screen, since the first one has already been left.
        boot = start(new BootScreen(*services));
        emit boot->welcomeNeeded();
        QVERIFY(current<WelcomeScreen>());
    }

    void aScreenOnItsWayOutLeadsNowhere() {
        QPointer<BootScreen> boot = start(new BootScreen(*services));
        emit boot->welcomeNeeded();
        // Kept as a pointer so that the last check compares identity: even another WelcomeScreen
        // in its place would fail.
        QWidget *welcome = app->currentScreen();
        QVERIFY(boot); // replaced, not yet deleted
        emit boot->consoleReady(profile());
        QCOMPARE(app->currentScreen(), welcome);
    }

    void everyConnectionRequestOpensAFreshDialog() {
        WelcomeScreen *welcome = start(new WelcomeScreen);
        emit welcome->connectRequested();
        QPointer<AuthModal> first = qobject_cast<AuthModal *>(app->modalDialog());
        QVERIFY(first);
        QCOMPARE(first->currentStep(), AuthStep::loginCreds);

        emit first->cancelRequested();
        QVERIFY(!app->modalDialog());
        QCOMPARE(app->currentScreen(), welcome);
        // A dialog fading out is no longer followed.
        emit first->loginCompleted(profile(), LoginCompletion::Welcome::none);
        QCOMPARE(app->currentScreen(), welcome);

        emit welcome->connectRequested();
        auto *second = qobject_cast<AuthModal *>(app->modalDialog());
        // The QPointer turns null if the first dialog has been deleted by now, and the comparison
        // then still holds.
        QVERIFY(second && second != first);
    }

    void aCompletedLogInEntersTheConsole_data() {
        QTest::addColumn<LoginCompletion::Welcome>("welcome");
        QTest::addColumn<QString>("notice");
        QTest::newRow("log-in") << LoginCompletion::Welcome::none << QString();
        QTest::newRow("registration") << LoginCompletion::Welcome::registration
                                      << QStringLiteral("СИНХРОНИЗАЦИЯ УСПЕШНА. ДОСТУП РАЗРЕШЕН.");
    }
    void aCompletedLogInEntersTheConsole() {
        QFETCH(LoginCompletion::Welcome, welcome);
        QFETCH(QString, notice);
        WelcomeScreen *welcomeScreen = start(new WelcomeScreen);
        emit welcomeScreen->connectRequested();
        auto *dialog = qobject_cast<AuthModal *>(app->modalDialog());
        QVERIFY(dialog);

        emit dialog->loginCompleted(profile(), welcome);
        QVERIFY(!app->modalDialog());
        QVERIFY(current<DrovikDashboardScreen>());
        // An empty notice means the bar must stay hidden: the "log-in" row expects isVisible() to
        // be false and skips the text, while "registration" expects true and compares it. A child
        // widget counts as visible only once its window is shown, which start() has done.
        QCOMPARE(app->notice()->isVisible(), !notice.isEmpty());
        if (!notice.isEmpty())
            QCOMPARE(app->notice()->text(), notice);
    }

    void loggingOutLeadsToTheWelcomeScreen() {
        DrovikDashboardScreen *console = start(new DrovikDashboardScreen(*services, profile()));
        emit console->loggedOut();
        QVERIFY(current<WelcomeScreen>());
    }
};

QTEST_MAIN(TestNavigator)
#include "tst_navigator.moc"
