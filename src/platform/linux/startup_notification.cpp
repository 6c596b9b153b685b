/*
 * Finishes an X11 launch that a running client took over. completeOnWindow() stores the launch's
 * id on the window, then asks for activation with the time parsed from that id, and last sends the
 * removal message. An atom the server does not know skips only the step that needs it. The closing
 * flush pushes out whatever is still queued on Qt's connection.
 */
#include "platform/linux/startup_notification.h"

#include <QWindow>

#include <algorithm>
#include <cstring>

#include <xcb/xcb.h>

#include "platform/linux/x11_connection.h"

namespace {

xcb_window_t rootOf(xcb_connection_t *connection) {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// A startup-notification message: its text in pieces of 20 bytes, the first under
// _NET_STARTUP_INFO_BEGIN, the rest under _NET_STARTUP_INFO, ending with the text's zero.
void sendMessage(xcb_connection_t *connection, xcb_window_t window, const QByteArray &text) {
    const xcb_atom_t begin = X11Connection::existingAtom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = X11Connection::existingAtom(connection, "_NET_STARTUP_INFO");
    if (begin == XCB_ATOM_NONE || more == XCB_ATOM_NONE)
        return;
    // The closing zero counts as text: 40 bytes become 41 and go out as pieces of 20, 20 and 1.
    const QByteArray withEnd = text + '\0';
    for (qsizetype at = 0; at < withEnd.size(); at += 20) {
        xcb_client_message_event_t message = {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 8;
        message.window = window;
        message.type = at == 0 ? begin : more;
        // The last piece copies only what is left, since a full 20 would read past the array; the
        // zeroed message pads the rest.
        std::memcpy(message.data.data8, withEnd.constData() + at,
                    size_t(std::min<qsizetype>(20, withEnd.size() - at)));
        xcb_send_event(connection, false, rootOf(connection), XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char *>(&message));
    }
}

// The launch's time is the id's "_TIME<n>" suffix, where the launcher put one.
uint32_t launchTime(const QByteArray &startupId) {
    const qsizetype at = startupId.lastIndexOf("_TIME");
    bool ok = false;
    // "app_TIME4500" gives 4500. A missing suffix, or one that is not a plain 32-bit number,
    // leaves ok false and yields XCB_CURRENT_TIME.
    const uint32_t time = at < 0 ? 0 : startupId.mid(at + 5).toUInt(&ok);
    return ok ? time : uint32_t(XCB_CURRENT_TIME);
}

void askToBeActive(xcb_connection_t *connection, xcb_window_t window, uint32_t time) {
    const xcb_atom_t active = X11Connection::existingAtom(connection, "_NET_ACTIVE_WINDOW");
    // The EWMH source indication: 1 marks a request from an ordinary application, as opposed to a
    // pager.
    constexpr uint32_t fromApplication = 1;
    if (active != XCB_ATOM_NONE)
        X11Connection::askWindowManager(connection, window, active,
                                        {fromApplication, time, 0, 0, 0});
}

} // namespace

namespace StartupNotification {

void completeOnWindow(QWindow *window, const QByteArray &startupId) {
    xcb_connection_t *connection = X11Connection::current();
    if (!connection || !window || startupId.isEmpty())
        return;
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t property = X11Connection::existingAtom(connection, "_NET_STARTUP_ID");
    const xcb_atom_t utf8 = X11Connection::existingAtom(connection, "UTF8_STRING");
    // With format 8 the length is a count of bytes, so the id goes without a closing zero.
    if (property != XCB_ATOM_NONE && utf8 != XCB_ATOM_NONE)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, property, utf8, 8,
                            uint32_t(startupId.size()), startupId.constData());
    askToBeActive(connection, id, launchTime(startupId));
    sendMessage(connection, id, "remove: ID=" + startupId);
    xcb_flush(connection);
}

} // namespace StartupNotification
