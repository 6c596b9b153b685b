// The client as an operator meets it: registration with the QR code, log-out, log-in with a
// one-time code, and a restart that logs in with the stored token. The client and the dev
// service are real; the driver only types, clicks, looks at the screen and reads the service's
// database.
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>
#include <functional>

#include "dev_service.h"
#include "screen_reader.h"
#include "totp.h"
#include "x_input.h"

using ScreenReader::Screen;

namespace {

const QString login = QStringLiteral("neo_e2e");
const QString securityKey = QStringLiteral("follow the white rabbit");
constexpr quint16 servicePort = 47800; // the client's built-in service address
const QColor amber(0xFF, 0xB0, 0x00);

QString screenName(Screen screen) {
    switch (screen) {
    case Screen::boot:
        return "boot";
    case Screen::welcome:
        return "welcome";
    case Screen::dialog:
        return "dialog";
    case Screen::console:
        return "console";
    default:
        return "other";
    }
}

} // namespace

class EndToEnd : public QObject {
    Q_OBJECT

    QString work = qEnvironmentVariable("E2E_WORK");
    DevService service;
    QProcess client;
    QString window;
    QByteArray totpSecret;
    qint64 enrolmentCodeStep = 0;
    bool anEarlierStepFailed = false;

    QImage windowShot() { return XInput::windowShot(window); }
    QPoint onScreen(QPoint inWindow) { return XInput::windowGeometry(window).topLeft() + inWindow; }

    // Polls the screen until the predicate holds, for up to the timeout.
    bool waitFor(const std::function<bool(const QImage &)> &holds, int timeoutMs = 20000) {
        if (XInput::waitForWindow(window, holds, timeoutMs))
            return true;
        windowShot().save(work + "/../e2e-failure.png");
        return false;
    }
    bool waitForScreen(Screen expected, int timeoutMs = 20000) {
        return waitFor([&](const QImage &shot) { return ScreenReader::classify(shot) == expected; },
                       timeoutMs);
    }
    // The console once the dialog's backdrop has faded out completely: until then the backdrop
    // takes every click, the title bar's included.
    bool waitForTheConsoleUncovered() {
        return waitFor([](const QImage &shot) {
            return ScreenReader::classify(shot) == Screen::console &&
                   ScreenReader::isUncovered(shot);
        });
    }

    void startService() {
        if (!service.isRunning())
            service.start(qEnvironmentVariable("E2E_DEVSERVICE"),
                          {"--db", work + "/service.sqlite"});
    }

    void startClient() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        client.setProcessEnvironment(environment);
        client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        client.start(qEnvironmentVariable("E2E_CLIENT"), {});
        QVERIFY(client.waitForStarted());
        QString whyNone;
        window = XInput::windowOfClient(client, whyNone);
        QVERIFY2(!window.isEmpty(), qPrintable(whyNone));
    }

    static qint64 currentCodeStep() {
        return QDateTime::currentSecsSinceEpoch() / totp::stepSeconds;
    }
    QString currentCode() { return totp::codeAt(totpSecret, QDateTime::currentSecsSinceEpoch()); }

    // Keeps a picture of the window where the run was asked to (E2E_SHOTS), for a reader.
    void keepShot(const QString &name) {
        const QString folder = qEnvironmentVariable("E2E_SHOTS");
        if (!folder.isEmpty())
            QVERIFY(QDir().mkpath(folder) && windowShot().save(folder + "/" + name + ".png"));
    }

    void openDialog() {
        const auto button = ScreenReader::welcomeButton(windowShot());
        QVERIFY2(button, "no button on the welcome screen");
        XInput::click(onScreen(*button));
        QVERIFY2(waitForScreen(Screen::dialog), "the dialog did not open");
        QTest::qWait(500); // the dialog's fade-in: its length, as it shows only on the screen
        keepShot("dialog");
    }

private slots:
    // Each step starts where the previous one ended.
    void init() {
        if (anEarlierStepFailed)
            QSKIP("an earlier step failed");
    }
    void cleanup() { anEarlierStepFailed = anEarlierStepFailed || QTest::currentTestFailed(); }

    void initTestCase() {
        QVERIFY2(!work.isEmpty(), "run through run_e2e.sh");
        QTcpSocket probe;
        probe.connectToHost("127.0.0.1", servicePort);
        // A probe given the port itself as its own end connects to itself; no service is there.
        QVERIFY2(!probe.waitForConnected(500) || probe.localPort() == servicePort,
                 "port 47800 is taken: stop the service there first");
        probe.abort();
        startClient();
    }

    void cleanupTestCase() {
        if (client.state() != QProcess::NotRunning) {
            client.terminate();
            if (!client.waitForFinished(5000))
                client.kill();
        }
        service.stop();
    }

    // The boot screen comes first and hands over to the welcome screen, not to the console. The
    // service is started only after it: a boot that finds it shows its failure for seconds, where
    // a quick version check can end the boot screen before a slow window (Wine's, on a busy
    // machine) is on the screen. A page transition half way dims the title bar as the dialog's
    // backdrop does; no dialog can open before a click, so that reading is left out.
    void bootsToTheWelcomeScreen() {
        QElapsedTimer clock;
        clock.start();
        QList<Screen> seen;
        while (clock.elapsed() < 30000 && (seen.isEmpty() || seen.constLast() != Screen::welcome)) {
            const QImage shot = windowShot();
            const Screen screen = ScreenReader::classify(shot);
            if (screen == Screen::boot && !seen.contains(Screen::boot))
                keepShot("boot");
            const bool readable = screen != Screen::other && screen != Screen::dialog;
            if (readable && (seen.isEmpty() || seen.constLast() != screen))
                seen << screen;
            QTest::qWait(50); // another process's screen can only be polled
        }
        QStringList names;
        for (Screen screen : seen)
            names << screenName(screen);
        QCOMPARE(names.join(" "), QString("boot welcome"));
        QTest::qWait(500); // the page transition's length: it shows only on the screen
        keepShot("welcome");
        startService();
    }

    void registersThroughTheFormAndTheQrCode() {
        QVERIFY2(waitForScreen(Screen::welcome), "the welcome screen did not show");
        // Run on its own (the way to a stored token), it finds no service started yet.
        startService();
        if (QTest::currentTestFailed())
            return;
        openDialog();
        if (QTest::currentTestFailed())
            return;

        // The mode toggle is the footer's right-hand link, amber once the dialog has faded in.
        std::optional<QPoint> toggle;
        QVERIFY2(waitFor([&](const QImage &shot) {
                     const QRect rightHalf(shot.width() / 2, 0, shot.width() / 2, shot.height());
                     return bool(toggle = ScreenReader::centreOfColour(shot, rightHalf, amber));
                 }),
                 "no mode toggle in the dialog");
        XInput::click(onScreen(*toggle));
        QVERIFY(waitFor([](const QImage &shot) {
            return ScreenReader::countColour(shot, shot.rect(), QColor(0, 0xFF, 0xFF)) > 400;
        }));

        // The first field has the focus; Tab walks the form top to bottom, left to right.
        for (const QString &value : {login, QString("Thomas"), QString("Anderson"),
                                     QString("12031990"), QString("neo_tg")}) {
            XInput::type(value);
            XInput::key("Tab");
        }
        XInput::type(securityKey);
        XInput::key("Return");

        std::optional<QString> link;
        QVERIFY2(waitFor([&](const QImage &shot) {
                     return bool(link = ScreenReader::readQrCode(shot));
                 }),
                 "no readable QR code");
        const QUrl enrolment(*link);
        QCOMPARE(enrolment.scheme(), QString("otpauth"));
        const auto secret = totp::base32Decode(QUrlQuery(enrolment).queryItemValue("secret"));
        QVERIFY(secret);
        totpSecret = *secret;

        enrolmentCodeStep = currentCodeStep();
        XInput::type(currentCode());
        XInput::key("Return");
        QVERIFY2(waitForTheConsoleUncovered(), "the console did not open after enrolment");

        QSqlDatabase database = QSqlDatabase::addDatabase("QSQLITE");
        database.setDatabaseName(work + "/service.sqlite");
        QVERIFY(database.open());
        QSqlQuery query(database);
        query.prepare("SELECT totp_enabled FROM users WHERE login = ?");
        query.addBindValue(login);
        QVERIFY(query.exec() && query.next());
        QCOMPARE(query.value(0).toInt(), 1);
    }

    void logsOut() {
        const QImage console = windowShot();
        const QRect sidebarFoot(0, console.height() / 2, 280, console.height() / 2);
        const auto logOut =
            ScreenReader::centreOfColour(console, sidebarFoot, QColor(0xFF, 0x00, 0x3C));
        QVERIFY2(logOut, "no log-out button in the sidebar");
        XInput::click(onScreen(*logOut));
        QVERIFY2(waitForScreen(Screen::welcome), "log-out did not lead to the welcome screen");
    }

    void logsInWithAOneTimeCode() {
        openDialog();
        if (QTest::currentTestFailed())
            return;
        XInput::type(login);
        XInput::key("Tab");
        XInput::type(securityKey);
        XInput::key("Return");
        // The code step's frame and heading are amber.
        QVERIFY2(waitFor([](const QImage &shot) {
                     return ScreenReader::countColour(shot, shot.rect(), amber) > 300;
                 }),
                 "the one-time code step did not show");
        // The service takes each code once, the enrolment's included: wait for the next one, as
        // an operator waits for the app to show a new code.
        QTRY_VERIFY_WITH_TIMEOUT(currentCodeStep() > enrolmentCodeStep,
                                 (totp::stepSeconds + 5) * 1000);
        XInput::type(currentCode());
        XInput::key("Return");
        QVERIFY2(waitForTheConsoleUncovered(), "the console did not open after log-in");
    }

    void restartLogsInWithTheStoredToken() {
        XInput::click(onScreen(ScreenReader::closeButton(windowShot())));
        if (!client.waitForFinished(10000)) {
            windowShot().save(work + "/../e2e-failure.png");
            QFAIL("the close button did not end the client");
        }
        QCOMPARE(client.exitStatus(), QProcess::NormalExit);
        QCOMPARE(client.exitCode(), 0);

        startClient();
        if (QTest::currentTestFailed())
            return;
        QElapsedTimer clock;
        clock.start();
        Screen seen = Screen::other;
        while (clock.elapsed() < 20000 && seen != Screen::console) {
            seen = ScreenReader::classify(windowShot());
            QVERIFY2(
                seen == Screen::other || seen == Screen::boot || seen == Screen::console,
                qPrintable("showed the " + screenName(seen) + " screen instead of the console"));
            QTest::qWait(100); // another process's screen can only be polled
        }
        QCOMPARE(screenName(seen), QString("console"));

        // The token was saved, read and removed by jobs of their own: the window's process never
        // loaded the secret service's client library.
        QFile maps(QStringLiteral("/proc/%1/maps").arg(client.processId()));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QVERIFY2(!maps.readAll().contains("libsecret"), "the client's process loaded libsecret");
    }
};

QTEST_GUILESS_MAIN(EndToEnd)
#include "e2e_driver.moc"
