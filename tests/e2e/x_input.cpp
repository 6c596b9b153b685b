/*
 * Drives the pointer, keyboard and screen by running a short-lived xdotool or import process for
 * each step and parsing what it prints. Each step blocks until its process ends or times out; a
 * failed start or a timeout comes back as empty text, which the window searches pass on as an
 * empty id. Waiting is done by polling with QTest::qWait, which keeps Qt's events running between
 * attempts.
 */
#include "x_input.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {

QByteArray run(const QString &program, const QStringList &arguments, int timeoutMs = 20000) {
    QProcess process;
    process.start(program, arguments);
    // False for a failed start as well as a timeout; what was printed so far is dropped, so no
    // caller parses half an answer. The exit code is not looked at.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return process.readAllStandardOutput();
}

} // namespace

namespace XInput {

// Asked again and again rather than with xdotool's --sync, whose wait ends with the first X error,
// as a window that goes away while it is read raises.
QString windowOfProcess(qint64 pid) {
    QElapsedTimer clock;
    clock.start();
    do {
        const QByteArray found =
            run("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid)});
        const QString window = QString::fromLatin1(found).section('\n', 0, 0).trimmed();
        if (!window.isEmpty())
            return window;
        QTest::qWait(100); // another process's windows can only be polled
    } while (clock.elapsed() < 20000);
    return {};
}

QString windowOfClient(const QProcess &client, QString &whyNone) {
    const QString window = windowOfProcess(client.processId());
    if (window.isEmpty())
        whyNone = client.state() == QProcess::NotRunning
                      ? QStringLiteral("the client ended with %1 before it showed a window")
                            .arg(client.exitCode())
                      : QStringLiteral("the client showed no window in 20 s");
    return window;
}

QString windowOfClass(const QString &name) {
    // xdotool takes the name as a pattern: escaped and anchored, drovik.exe matches neither
    // drovikXexe nor a longer name.
    const QByteArray found = run("xdotool", {"search", "--onlyvisible", "--classname",
                                             "^" + QRegularExpression::escape(name) + "$"});
    return QString::fromLatin1(found).section('\n', 0, 0).trimmed();
}

QRect windowGeometry(const QString &window) {
    const QString shell =
        QString::fromLatin1(run("xdotool", {"getwindowgeometry", "--shell", window}));
    auto value = [&shell](const char *name) {
        // Without the multiline option ^ and $ would match at the ends of the whole output, not
        // around one line such as WIDTH=1280. A line not found gives 0.
        const QRegularExpression line(QStringLiteral("^%1=(\\d+)$").arg(name),
                                      QRegularExpression::MultilineOption);
        return line.match(shell).captured(1).toInt();
    };
    return {value("X"), value("Y"), value("WIDTH"), value("HEIGHT")};
}

void click(QPoint screenPoint) {
    run("xdotool",
        {"mousemove", QString::number(screenPoint.x()), QString::number(screenPoint.y())});
    run("xdotool", {"click", "1"});
}

void type(const QString &text) {
    run("xdotool", {"type", "--delay", "40", text});
}

void key(const QString &name) {
    run("xdotool", {"key", name});
}

QImage screenshot() {
    // Uncompressed: a screen is read several times a second.
    return QImage::fromData(run("import", {"-window", "root", "ppm:-"}), "PPM")
        .convertToFormat(QImage::Format_RGB32);
}

QImage windowShot(const QString &window) {
    // Cropped from the root window's picture, so whatever covers the window shows too.
    return screenshot().copy(windowGeometry(window));
}

bool waitForWindow(const QString &window, const std::function<bool(const QImage &)> &holds,
                   int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    // The clock is read between pictures, so a slow capture can overrun the timeout, and a timeout
    // of 0 gives false without a look.
    while (clock.elapsed() < timeoutMs) {
        if (holds(windowShot(window)))
            return true;
        QTest::qWait(200); // another process's screen can only be polled
    }
    return false;
}

} // namespace XInput
