#pragma once

#include <QByteArray>

#include <memory>

class QWindow;

// What the desktop lets the client do with its own frameless window. The title bar and the
// edges ask it; the process's entry installs the one of the platform it runs on. The plain one
// answers for a desktop that needs no help: nothing to end, translucency shown, the client free
// to place its window.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // Ends a move or resize that startSystemMove() or startSystemResize() handed to the window
    // manager, once the button's release reached the client: a window manager that missed the
    // release would keep the pointer and swallow the next click.
    virtual void endSystemMoveOrResize(QWindow *window);
    // Whether the desktop shows what lies behind a window's transparent pixels.
    virtual bool showsTranslucency() const;
    // Whether the client may move or resize its window by hand where the window manager refused
    // to; some desktops let only the compositor place windows.
    virtual bool placesOwnWindow() const;

    // Asks the desktop to give the window the keyboard and bring it to the front, for a launch
    // that the running client answered; `launchToken` is that launch's token from the desktop
    // (empty for none), without which some desktops refuse.
    virtual void activate(QWindow *window, const QByteArray &launchToken);

    static WindowSystem &current();
    static void install(std::unique_ptr<WindowSystem> system);
};
