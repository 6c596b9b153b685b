/*
 * Common ground of the X11 helpers: Qt's own xcb connection, atom lookup and requests to the
 * window manager. Callers check current() for null first, because the other two use the connection
 * as given. askWindowManager() only queues its event, so flushing is left to the caller.
 */
#include "platform/linux/x11_connection.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

namespace X11Connection {

xcb_connection_t *current() {
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t existingAtom(xcb_connection_t *connection, std::string_view name) {
    // The true means "only if it exists", so an unknown name is not created. Waiting for the reply
    // costs a round trip per call.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection,
                              xcb_intern_atom(connection, true, uint16_t(name.size()), name.data()),
                              nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

void askWindowManager(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t request,
                      const std::array<uint32_t, 5> &values) {
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = request;
    std::copy(values.begin(), values.end(), message.data.data32);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // The window manager selects substructure redirection on the root window, so this mask is what
    // delivers the event to it.
    xcb_send_event(connection, false, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
}

} // namespace X11Connection
