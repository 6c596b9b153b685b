#pragma once

#include <xcb/xproto.h>

#include <string_view>

namespace X11Connection {

// The X server connection of Qt's X11 platform; null on any other platform.
xcb_connection_t *current();

// The atom of that name when the server knows it, else XCB_ATOM_NONE.
xcb_atom_t existingAtom(xcb_connection_t *connection, std::string_view name);

} // namespace X11Connection
