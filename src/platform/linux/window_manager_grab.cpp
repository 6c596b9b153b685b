/*
 * Cancels a window manager's move or resize with a client message, and does nothing without an X11
 * connection, a window or the atom.
 */
#include "platform/linux/window_manager_grab.h"

#include <QWindow>

#include <xcb/xcb.h>

#include "platform/linux/x11_connection.h"

namespace WindowManagerGrab {

void release(QWindow *window) {
    xcb_connection_t *connection = X11Connection::current();
    if (!connection || !window)
        return;
    const xcb_atom_t moveResize = X11Connection::existingAtom(connection, "_NET_WM_MOVERESIZE");
    if (moveResize == XCB_ATOM_NONE)
        return;
    constexpr uint32_t moveResizeCancel = 11;
    // EWMH orders the values as x, y, direction, button and source; the cancel is a direction.
    X11Connection::askWindowManager(connection, xcb_window_t(window->winId()), moveResize,
                                    {0, 0, moveResizeCancel, 0, 0});
    xcb_flush(connection);
}

} // namespace WindowManagerGrab
