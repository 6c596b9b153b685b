#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>

class QProcess;

// The X session as a user meets it: pointer, keyboard and screen, through xdotool and
// ImageMagick. Everything here acts on the display in $DISPLAY.
namespace XInput {

// The first visible window of the process, waiting up to 20 s for it; empty if none came.
QString windowOfProcess(qint64 pid);
// The same for a started client; when none came, `whyNone` says whether it had ended.
QString windowOfClient(const QProcess &client, QString &whyNone);
// The first visible window whose class is that name, at once; empty if there is none.
QString windowOfClass(const QString &name);
QRect windowGeometry(const QString &window);

void click(QPoint screenPoint);
void type(const QString &text);
// A key by its X name, e.g. "Tab", "Return".
void key(const QString &name);

QImage screenshot();
// The screenshot cropped to the window.
QImage windowShot(const QString &window);
// Reads the window's picture every 200 ms until the predicate holds, for up to the timeout;
// false if it never did.
bool waitForWindow(const QString &window, const std::function<bool(const QImage &)> &holds,
                   int timeoutMs);

} // namespace XInput
