#include "x_input.h"

#include <QProcess>
#include <QRegularExpression>

namespace {

QByteArray run(const QString &program, const QStringList &arguments, int timeoutMs = 20000) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return process.readAllStandardOutput();
}

} // namespace

namespace XInput {

QString windowOfProcess(qint64 pid) {
    const QByteArray found =
        run("xdotool", {"search", "--sync", "--onlyvisible", "--pid", QString::number(pid)});
    return QString::fromLatin1(found).section('\n', 0, 0).trimmed();
}

QString windowOfClass(const QString &name) {
    const QByteArray found = run("xdotool", {"search", "--onlyvisible", "--classname",
                                             "^" + QRegularExpression::escape(name) + "$"});
    return QString::fromLatin1(found).section('\n', 0, 0).trimmed();
}

QRect windowGeometry(const QString &window) {
    const QString shell =
        QString::fromLatin1(run("xdotool", {"getwindowgeometry", "--shell", window}));
    auto value = [&shell](const char *name) {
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

} // namespace XInput
