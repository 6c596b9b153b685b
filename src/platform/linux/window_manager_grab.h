#pragma once

class QWindow;

namespace WindowManagerGrab {

// Asks the X11 window manager to end a move or resize that QWindow::startSystemMove() or
// startSystemResize() handed to it; elsewhere nothing. Qt ends it itself only when the release
// reaches it during the operation. A release that came in with the press, or just after it, Qt
// takes for an ordinary one: the window manager would then keep the pointer, the button already
// up, and swallow the next click. Call it when a release reaches the client after such a start.
void release(QWindow *window);

} // namespace WindowManagerGrab
