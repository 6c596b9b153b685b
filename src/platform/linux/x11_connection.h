#pragma once

#include <xcb/xproto.h>

#include <array>
#include <cstdint>
#include <string_view>

namespace X11Connection {

// The X server connection of Qt's X11 platform; null on any other platform.
xcb_connection_t *current();

// The atom of that name when the server knows it, else XCB_ATOM_NONE.
xcb_atom_t existingAtom(xcb_connection_t *connection, std::string_view name);

// Sends the window manager a request about the window: a client message of 32-bit values to the
// root window, as window managers expect them (_NET_ACTIVE_WINDOW and the like).
void askWindowManager(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t request,
                      const std::array<uint32_t, 5> &values);

} // namespace X11Connection
