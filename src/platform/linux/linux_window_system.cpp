/*
 * Hands window requests to the X11 helpers and splits activation in two: on Wayland Qt carries the
 * launch token, elsewhere the startup notification does.
 */
#include "platform/linux/linux_window_system.h"

#include <QWindow>

#include "platform/linux/startup_notification.h"
#include "platform/linux/window_manager_grab.h"
#include "platform/linux/window_transparency.h"

void LinuxWindowSystem::endSystemMoveOrResize(QWindow *window) {
    WindowManagerGrab::release(window);
}

bool LinuxWindowSystem::showsTranslucency() const {
    return WindowTransparency::shows();
}

// Qt's Wayland shell asks the compositor with $XDG_ACTIVATION_TOKEN, once, when there is one.
void LinuxWindowSystem::activate(QWindow *window, const QByteArray &launchToken) {
    if (!window)
        return;
    const bool wayland = !placesOwnWindow();
    // This has to come before requestActivate(), which is when Qt uses the variable; an empty
    // token leaves the environment as it was.
    if (wayland && !launchToken.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", launchToken);
    window->requestActivate();
    if (!wayland)
        StartupNotification::completeOnWindow(window, launchToken);
}
