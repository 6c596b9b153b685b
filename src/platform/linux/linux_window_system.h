#pragma once

#include "kit/window_system.h"

// The X11 answers where Qt runs on an X server (ending a window manager's grab, asking whether
// a compositing manager runs); on Wayland the plain answers hold.
class LinuxWindowSystem final : public WindowSystem {
public:
    void endSystemMoveOrResize(QWindow *window) override;
    bool showsTranslucency() const override;
    void activate(QWindow *window, const QByteArray &launchToken) override;
};
