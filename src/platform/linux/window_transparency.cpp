#include "platform/linux/window_transparency.h"

#include <cstdlib>
#include <memory>
#include <string>

#include <xcb/xcb.h>

#include "platform/linux/x11_connection.h"

namespace WindowTransparency {

bool shows() {
    xcb_connection_t *connection = X11Connection::current();
    if (!connection)
        return true;
    // Qt's X11 platform connects to the screen that DISPLAY names.
    char *host = nullptr;
    int display = 0;
    int screen = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screen))
        std::free(host);
    else
        screen = 0;
    // A compositing manager owns this selection for as long as it runs (EWMH).
    const xcb_atom_t selection =
        X11Connection::existingAtom(connection, "_NET_WM_CM_S" + std::to_string(screen));
    if (selection == XCB_ATOM_NONE)
        return false;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection),
                                      nullptr),
        &std::free);
    return owner && owner->owner != XCB_NONE;
}

} // namespace WindowTransparency
