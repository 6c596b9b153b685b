#include "kit/screen_host.h"

#include <QWidget>

ScreenHost *ScreenHost::of(const QWidget *widget) {
    return widget ? dynamic_cast<ScreenHost *>(widget->window()) : nullptr;
}

bool ScreenHost::isShown(const QWidget *widget) {
    const ScreenHost *host = of(widget);
    const QWidget *screen = host ? host->currentScreen() : nullptr;
    if (!screen)
        return false;
    // A part of the screen that its screen has hidden (a module being discarded) is gone too.
    return widget == screen || (screen->isAncestorOf(widget) && widget->isVisibleTo(screen));
}

bool ScreenHost::isOpenDialog(const QWidget *widget) {
    const ScreenHost *host = of(widget);
    return host && host->modalDialog() == widget;
}
