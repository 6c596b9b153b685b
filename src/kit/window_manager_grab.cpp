/*
 * Asks an X11 window manager to drop a move or resize that it is still carrying out for a window.
 * One client message goes to the root window and no reply is awaited; on other platforms the call
 * returns at once.
 */
#include "kit/window_manager_grab.h"

#include <QGuiApplication>
#include <QWindow>

#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

namespace WindowManagerGrab {

void release(QWindow *window) {
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !window)
        return;
    xcb_connection_t *connection = x11->connection();
    static constexpr char name[] = "_NET_WM_MOVERESIZE";
    // The `true` means only-if-exists: where nobody has interned the name, the reply holds
    // XCB_ATOM_NONE and no message is sent.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> moveResize(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, true, sizeof name - 1, name),
                              nullptr),
        &std::free);
    if (!moveResize || moveResize->atom == XCB_ATOM_NONE)
        return;
    constexpr uint32_t moveResizeCancel = 11;
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window->winId());
    message.type = moveResize->atom;
    message.data.data32[2] = moveResizeCancel;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_send_event(connection, false, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    // xcb only queues the request; unflushed, it could wait in the buffer indefinitely.
    xcb_flush(connection);
}

} // namespace WindowManagerGrab
