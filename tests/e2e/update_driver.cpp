// The Windows client's self-update as an operator meets it, after run_wine_update_loop.sh has
// installed 1.0.0 and the end-to-end driver has stored a token: the dev service names 1.0.1 and
// serves an installer. Each forged installer is downloaded (the amber bar shows) and refused: the
// client carries on to the console and 1.0.0 stays installed. Last the signed one is opened, the
// client ends with 0, and the installer puts 1.0.1 in place, which logs in with the same token.
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <cstdio>
#include <functional>

#include "dev_service.h"
#include "screen_reader.h"
#include "x_input.h"

using ScreenReader::Screen;

namespace {

const QColor amber(0xFF, 0xB0, 0x00);
const QColor cyan(0x00, 0xFF, 0xFF);
const QString loop = qEnvironmentVariable("UPDATE_LOOP");
const QString installed = qEnvironmentVariable("UPDATE_INSTALLED");

QByteArray sha256Of(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

QByteArray installedClient() {
    return sha256Of(installed);
}
QByteArray client(const QString &version) {
    return sha256Of(loop + "/" + version + "/drovik.exe");
}

QString versionLine(const QString &version) {
    return QStringLiteral("[DEBUG] ТЕКУЩАЯ ВЕРСИЯ ПРИЛОЖЕНИЯ: ") + version;
}

// The boot screen while it downloads: its bar and status line amber rather than cyan.
bool showsTheAmberDownload(const QImage &window) {
    const QRect centre(window.width() / 2 - 320, window.height() / 2 - 220, 640, 440);
    const int amberPixels = ScreenReader::countTint(window, centre, amber);
    return ScreenReader::classify(window) == Screen::boot && amberPixels > 200 &&
           amberPixels > ScreenReader::countTint(window, centre, cyan);
}

// The installer that passed the check, under the name it is opened by.
QString checkedInstaller() {
    QDirIterator found(qEnvironmentVariable("UPDATE_TEMP"), {"drovik_setup.exe"}, QDir::Files,
                       QDirIterator::Subdirectories);
    return found.hasNext() ? found.next() : QString();
}

} // namespace

class UpdateLoop : public QObject {
    Q_OBJECT

    QString work = qEnvironmentVariable("E2E_WORK");
    DevService service;
    QProcess running;
    QByteArray output;
    QString window;

    QImage windowShot() { return XInput::screenshot().copy(XInput::windowGeometry(window)); }

    bool waitFor(const std::function<bool(const QImage &)> &holds, int timeoutMs) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            if (holds(windowShot()))
                return true;
            QTest::qWait(100);
        }
        windowShot().save(work + "/../update-failure.png");
        return false;
    }

    void keepShot(const QImage &shot, const QString &name) {
        const QString folder = qEnvironmentVariable("E2E_SHOTS");
        if (!folder.isEmpty())
            QVERIFY(QDir().mkpath(folder) && shot.save(folder + "/" + name + ".png"));
    }

    void serve(const QString &installer) {
        service.stop();
        service.start(qEnvironmentVariable("E2E_DEVSERVICE"),
                      {"--db", work + "/service.sqlite", "--update-version", "1.0.1",
                       "--update-file", installer});
    }

    void startClient() {
        output.clear();
        running.disconnect();
        QObject::connect(&running, &QProcess::readyReadStandardOutput, &running,
                         [this] { output += running.readAllStandardOutput(); });
        running.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        running.start(qEnvironmentVariable("E2E_CLIENT"), {});
        QVERIFY(running.waitForStarted());
        window = XInput::windowOfProcess(running.processId());
        QVERIFY2(!window.isEmpty(), "the client showed no window");
    }

    // Up to the console with the stored token, the client still running all the way.
    void reachesTheConsole() {
        QVERIFY2(waitFor(
                     [this](const QImage &shot) {
                         return running.state() != QProcess::NotRunning &&
                                ScreenReader::classify(shot) == Screen::console;
                     },
                     60000),
                 "the console did not show");
    }

    void closeClient() {
        XInput::click(XInput::windowGeometry(window).topLeft() +
                      ScreenReader::closeButton(windowShot()));
        QVERIFY2(running.waitForFinished(10000), "the close button did not end the client");
        QCOMPARE(running.exitCode(), 0);
    }

private slots:
    void initTestCase() {
        QVERIFY2(!work.isEmpty() && !loop.isEmpty(), "run through run_wine_update_loop.sh");
        QCOMPARE(installedClient(), client("1.0.0"));
    }
    void cleanup() {
        if (running.state() != QProcess::NotRunning) {
            running.kill();
            running.waitForFinished();
        }
        service.stop();
    }

    void refusesTheForgedInstaller_data() {
        QTest::addColumn<QString>("served");
        QTest::addColumn<QString>("swappedIn"); // over the checked file, before it is opened
        const QString forms = loop + "/forms/";
        QTest::newRow("unsigned") << forms + "unsigned.exe" << QString();
        QTest::newRow("tampered after signing") << forms + "tampered.exe" << QString();
        QTest::newRow("another publisher, trusted root") << forms + "other.exe" << QString();
        QTest::newRow("untrusted root") << forms + "stranger.exe" << QString();
        QTest::newRow("swapped after the check") << forms + "signed.exe" << forms + "unsigned.exe";
    }
    void refusesTheForgedInstaller() {
        QFETCH(QString, served);
        QFETCH(QString, swappedIn);
        serve(served);
        if (QTest::currentTestFailed())
            return;
        startClient();
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(waitFor(showsTheAmberDownload, 30000), "no amber download");

        if (!swappedIn.isEmpty()) {
            // From the Linux side, which Windows' sharing modes do not bind; the installer of
            // 1.0.1, had it been started, would have replaced the client.
            QString checked;
            QTRY_VERIFY_WITH_TIMEOUT(!(checked = checkedInstaller()).isEmpty(), 60000);
            QVERIFY(QFile::copy(swappedIn, checked + ".swap"));
            QVERIFY(std::rename(QFile::encodeName(checked + ".swap").constData(),
                                QFile::encodeName(checked).constData()) == 0);
        }

        reachesTheConsole();
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(output.contains(versionLine("1.0.0").toUtf8()), output.constData());
        QCOMPARE(installedClient(), client("1.0.0"));
        closeClient();
    }

    void installsTheSignedUpdate() {
        serve(loop + "/forms/signed.exe");
        if (QTest::currentTestFailed())
            return;
        startClient();
        if (QTest::currentTestFailed())
            return;
        QImage download;
        QVERIFY2(waitFor(
                     [&](const QImage &shot) {
                         download = shot;
                         return showsTheAmberDownload(shot);
                     },
                     30000),
                 "no amber download");
        keepShot(download, "amber-download");
        QVERIFY2(running.waitForFinished(90000), "the client did not end for the installer");
        QCOMPARE(running.exitStatus(), QProcess::NormalExit);
        QCOMPARE(running.exitCode(), 0);
        QVERIFY2(output.contains(versionLine("1.0.0").toUtf8()), output.constData());

        // The installer waits for the client's end, replaces it, and starts the new version.
        QTRY_VERIFY_WITH_TIMEOUT(installedClient() == client("1.0.1"), 60000);
        QString started;
        QTRY_VERIFY_WITH_TIMEOUT(!(started = XInput::windowOfClass("drovik.exe")).isEmpty(), 30000);
        window = started;
        QVERIFY2(
            waitFor(
                [](const QImage &shot) { return ScreenReader::classify(shot) == Screen::console; },
                60000),
            "the installer's start of 1.0.1 did not reach the console");
        keepShot(windowShot(), "console-after-update");
        XInput::click(XInput::windowGeometry(window).topLeft() +
                      ScreenReader::closeButton(windowShot()));
        QTRY_VERIFY_WITH_TIMEOUT(XInput::windowOfClass("drovik.exe").isEmpty(), 10000);

        QProcess registry;
        registry.start("wine",
                       {"reg", "query",
                        R"(HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\DrovikOS)",
                        "/v", "DisplayVersion"});
        QVERIFY(registry.waitForFinished(30000));
        QVERIFY2(registry.readAllStandardOutput().contains("1.0.1"), "DisplayVersion is not 1.0.1");

        startClient();
        if (QTest::currentTestFailed())
            return;
        reachesTheConsole();
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(output.contains(versionLine("1.0.1").toUtf8()), output.constData());
        keepShot(windowShot(), "version-after-update");
        QFile lines(qEnvironmentVariable("E2E_SHOTS") + "/version-after-update.txt");
        QVERIFY(lines.open(QIODevice::WriteOnly));
        lines.write(output);
        closeClient();
    }
};

QTEST_GUILESS_MAIN(UpdateLoop)
#include "update_driver.moc"
