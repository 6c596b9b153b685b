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
#include <QRegularExpression>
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
const QString verdictPrefix = QStringLiteral("[DEBUG] ПОДПИСЬ УСТАНОВЩИКА: ");
// The printed verdict of an installer that passes: each of the three parts says yes.
const QString passingVerdict = QStringLiteral(
    "^WinVerifyTrust 0x00000000, chain status 0x00000000, signer [0-9a-f]{64}, the pinned one$");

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

QStringList linesOf(const QByteArray &output) {
    QStringList lines;
    for (const QByteArray &line : output.split('\n'))
        lines << QString::fromUtf8(line).trimmed();
    return lines;
}

bool printsVersion(const QByteArray &output, const QString &version) {
    return linesOf(output).contains(QStringLiteral("[DEBUG] ТЕКУЩАЯ ВЕРСИЯ ПРИЛОЖЕНИЯ: ") +
                                    version);
}

// What the client's installer check said, as it printed it; empty when it printed nothing.
QString verdictIn(const QByteArray &output) {
    for (const QString &line : linesOf(output))
        if (line.startsWith(verdictPrefix))
            return line.mid(verdictPrefix.size());
    return {};
}

// The boot screen while it downloads: its bar and status line amber rather than cyan.
bool showsTheAmberDownload(const QImage &window) {
    const QRect centre(window.width() / 2 - 320, window.height() / 2 - 220, 640, 440);
    const int amberPixels = ScreenReader::countTint(window, centre, amber);
    return ScreenReader::classify(window) == Screen::boot && amberPixels > 200 &&
           amberPixels > ScreenReader::countTint(window, centre, cyan);
}

// The installer that passed the check, once the download has given it its name.
QString checkedInstaller() {
    QDirIterator found(qEnvironmentVariable("UPDATE_TEMP"), {"drovik_setup.exe"}, QDir::Files,
                       QDirIterator::Subdirectories);
    return found.hasNext() ? found.next() : QString();
}

// In one step, as a different file: whoever holds the old one open keeps the old one.
bool renameOver(const QString &from, const QString &to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// A copy of the source at the path, put there in one step.
bool replaceFile(const QString &source, const QString &path) {
    const QString next = path + QStringLiteral(".next");
    QFile::remove(next);
    return QFile::copy(source, next) && renameOver(next, path);
}

} // namespace

class UpdateLoop : public QObject {
    Q_OBJECT

    QString work = qEnvironmentVariable("E2E_WORK");
    QString shots = qEnvironmentVariable("E2E_SHOTS");
    // The service reads the installer it serves at each download: each row puts its own here.
    QString served = work + "/served.exe";
    DevService service;
    QProcess running;
    QByteArray output;
    QString window;

    QImage windowShot() { return XInput::windowShot(window); }

    bool waitFor(const std::function<bool(const QImage &)> &holds, int timeoutMs) {
        if (XInput::waitForWindow(window, holds, timeoutMs))
            return true;
        windowShot().save(work + "/../update-failure.png");
        return false;
    }

    void keepShot(const QImage &shot, const QString &name) {
        if (!shots.isEmpty())
            QVERIFY(QDir().mkpath(shots) && shot.save(shots + "/" + name + ".png"));
    }
    // The client's printed lines beside the pictures, for a reader.
    void keepOutput(const QString &name) {
        if (shots.isEmpty())
            return;
        QFile lines(shots + "/" + name + ".txt");
        QVERIFY(lines.open(QIODevice::WriteOnly));
        lines.write(output);
    }

    void startClient() {
        output.clear();
        running.disconnect();
        QObject::connect(&running, &QProcess::readyReadStandardOutput, &running,
                         [this] { output += running.readAllStandardOutput(); });
        running.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        running.start(qEnvironmentVariable("E2E_CLIENT"), {});
        QVERIFY(running.waitForStarted());
        QString whyNone;
        window = XInput::windowOfClient(running, whyNone);
        QVERIFY2(!window.isEmpty(), qPrintable(whyNone));
    }

    // Up to the console with the stored token, the client still running all the way; the page
    // transition's dimming gone, as it takes the clicks that follow.
    void reachesTheConsole() {
        QVERIFY2(waitFor(
                     [this](const QImage &shot) {
                         return running.state() != QProcess::NotRunning &&
                                ScreenReader::classify(shot) == Screen::console &&
                                ScreenReader::isUncovered(shot);
                     },
                     60000),
                 output.constData());
    }

    void closeWindow() {
        XInput::click(XInput::windowGeometry(window).topLeft() +
                      ScreenReader::closeButton(windowShot()));
    }
    void closeClient() {
        closeWindow();
        QVERIFY2(running.waitForFinished(10000), "the close button did not end the client");
        QCOMPARE(running.exitCode(), 0);
    }

private slots:
    void initTestCase() {
        QVERIFY2(!work.isEmpty() && !loop.isEmpty(), "run through run_wine_update_loop.sh");
        QCOMPARE(installedClient(), client("1.0.0"));
        QVERIFY(replaceFile(loop + "/forms/unsigned.exe", served));
        service.start(qEnvironmentVariable("E2E_DEVSERVICE"),
                      {"--db", work + "/service.sqlite", "--update-version", "1.0.1",
                       "--update-file", served});
    }
    void cleanup() {
        if (running.state() != QProcess::NotRunning) {
            running.kill();
            running.waitForFinished();
        }
    }
    void cleanupTestCase() { service.stop(); }

    // Each row's check prints what WinVerifyTrust, the chain and the pin said; the row names the
    // part that must refuse. A file swapped in after the check passed the check, and is refused
    // when it is to be opened.
    void refusesTheForgedInstaller_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("verdict");   // a pattern for the printed verdict
        QTest::addColumn<QString>("swappedIn"); // over the checked file, before it is opened
        const QString notPinned = "signer [0-9a-f]{64}, not the pinned one";
        QTest::newRow("unsigned") << "unsigned.exe"
                                  << "^WinVerifyTrust 0x800b0100," << QString();
        QTest::newRow("tampered after signing") << "tampered.exe"
                                                << "^WinVerifyTrust 0x80096010," << QString();
        QTest::newRow("another publisher, trusted root")
            << "other.exe"
            << "^WinVerifyTrust 0x00000000, chain status 0x00000000, " + notPinned << QString();
        QTest::newRow("untrusted root")
            << "stranger.exe"
            << "^WinVerifyTrust 0x[0-9a-f]{8}, chain status 0x(?!00000000)" << QString();
        QTest::newRow("swapped after the check")
            << "signed.exe" << passingVerdict << "unsigned.exe";
    }
    void refusesTheForgedInstaller() {
        QFETCH(QString, form);
        QFETCH(QString, verdict);
        QFETCH(QString, swappedIn);
        QVERIFY(replaceFile(loop + "/forms/" + form, served));
        // On the temporary folder's file system already, so that the swap is a rename.
        const QString staged = qEnvironmentVariable("UPDATE_TEMP") + "/swapped-in.exe";
        if (!swappedIn.isEmpty())
            QVERIFY(replaceFile(loop + "/forms/" + swappedIn, staged));
        startClient();
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(waitFor(showsTheAmberDownload, 30000), "no amber download");

        if (!swappedIn.isEmpty()) {
            // From the Linux side, which Windows' sharing modes do not bind, in the second between
            // the check and the start; the installer of 1.0.1, had it been started, would have
            // replaced the client.
            QElapsedTimer clock;
            clock.start();
            QString checked;
            while ((checked = checkedInstaller()).isEmpty() && clock.elapsed() < 30000)
                QTest::qWait(20); // another process's folder can only be polled
            QVERIFY2(!checked.isEmpty(), "the checked installer never got its name");
            QVERIFY(renameOver(staged, checked));
        }

        reachesTheConsole();
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(printsVersion(output, "1.0.0"), output.constData());
        const QString said = verdictIn(output);
        std::printf("%s: %s\n", QTest::currentDataTag(), qPrintable(said));
        QVERIFY2(QRegularExpression(verdict).match(said).hasMatch(), qPrintable(said));
        QCOMPARE(installedClient(), client("1.0.0"));
        closeClient();
    }

    void installsTheSignedUpdate() {
        QVERIFY(replaceFile(loop + "/forms/signed.exe", served));
        startClient();
        if (QTest::currentTestFailed())
            return;
        // Every amber picture until the client ends: the first shows the download, the last the
        // installer's start.
        QImage firstAmber;
        QImage lastAmber;
        QElapsedTimer clock;
        clock.start();
        while (running.state() != QProcess::NotRunning && clock.elapsed() < 90000) {
            const QImage shot = windowShot();
            if (showsTheAmberDownload(shot)) {
                if (firstAmber.isNull())
                    firstAmber = shot;
                lastAmber = shot;
            }
            QTest::qWait(50); // another process's screen can only be polled
        }
        QVERIFY2(!firstAmber.isNull(), "no amber download");
        keepShot(firstAmber, "amber-download");
        keepShot(lastAmber, "installer-start");
        QVERIFY2(running.state() == QProcess::NotRunning,
                 "the client did not end for the installer");
        QCOMPARE(running.exitStatus(), QProcess::NormalExit);
        QCOMPARE(running.exitCode(), 0);
        keepOutput("before-update");
        QVERIFY2(printsVersion(output, "1.0.0"), output.constData());
        const QString said = verdictIn(output);
        std::printf("signed by the pinned publisher: %s\n", qPrintable(said));
        QVERIFY2(QRegularExpression(passingVerdict).match(said).hasMatch(), qPrintable(said));

        // The installer waits for the client's end, replaces it, and starts the new version.
        QTRY_VERIFY_WITH_TIMEOUT(installedClient() == client("1.0.1"), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!(window = XInput::windowOfClass("drovik.exe")).isEmpty(), 30000);
        QVERIFY2(waitFor(
                     [](const QImage &shot) {
                         return ScreenReader::classify(shot) == Screen::console &&
                                ScreenReader::isUncovered(shot);
                     },
                     60000),
                 "the installer's start of 1.0.1 did not reach the console");
        keepShot(windowShot(), "console-after-update");
        closeWindow();
        QTRY_VERIFY_WITH_TIMEOUT(XInput::windowOfClass("drovik.exe").isEmpty(), 10000);

        QProcess registry;
        registry.start("wine",
                       {"reg", "query",
                        R"(HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\DrovikOS)",
                        "/v", "DisplayVersion"});
        QVERIFY(registry.waitForFinished(30000));
        QVERIFY2(registry.readAllStandardOutput().contains("1.0.1"), "DisplayVersion is not 1.0.1");

        // The next start: the new version, no update any more, the token of before.
        startClient();
        if (QTest::currentTestFailed())
            return;
        reachesTheConsole();
        if (QTest::currentTestFailed())
            return;
        keepShot(windowShot(), "version-after-update");
        keepOutput("version-after-update");
        QVERIFY2(printsVersion(output, "1.0.1"), output.constData());
        QVERIFY2(linesOf(output).contains("[DEBUG] ОБНОВЛЕНИЕ НЕ ТРЕБУЕТСЯ."), output.constData());
        closeClient();
    }
};

QTEST_GUILESS_MAIN(UpdateLoop)
#include "update_driver.moc"
