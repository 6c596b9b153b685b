#include "platform/linux/linux_window_system.h"

#include "platform/linux/window_manager_grab.h"
#include "platform/linux/window_transparency.h"

void LinuxWindowSystem::endSystemMoveOrResize(QWindow *window) {
    WindowManagerGrab::release(window);
}

bool LinuxWindowSystem::showsTranslucency() const {
    return WindowTransparency::shows();
}
