#pragma once

namespace WindowTransparency {

// Whether the desktop shows what lies behind a window's transparent pixels. An X server does so
// only under a compositing manager: without one it draws them black, and a window asking for a
// transparent native background gets a 32-bit visual that the server composites on its own at
// every repaint (and that delays the first frame) for no visible difference.
// Every other platform (Wayland) composites, as does any that cannot be asked.
bool shows();

} // namespace WindowTransparency
