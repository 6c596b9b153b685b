#pragma once

#include <QByteArray>

class QWindow;

// Freedesktop startup notification on X11 for a launch that a running client answered instead
// of a new window: the launch's id goes on the window (_NET_STARTUP_ID), the launcher is told
// the launch is over (its busy cursor ends), and the window asks to come to the front with the
// time of the launch, which the window manager's focus-stealing rules weigh.
namespace StartupNotification {

// Does nothing outside X11 or without an id.
void completeOnWindow(QWindow *window, const QByteArray &startupId);

} // namespace StartupNotification
