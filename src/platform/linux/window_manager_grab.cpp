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
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window->winId());
    message.type = moveResize;
    message.data.data32[2] = moveResizeCancel;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_send_event(connection, false, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(connection);
}

} // namespace WindowManagerGrab
