#pragma once

#include <QtGlobal>

// The console menu's emoji, decoded ahead: the screen that comes before the console calls this
// while it waits, so that the console is built and pictured without decoding them then.
namespace MenuIcons {

// Draws every emoji the menu may show, unseen, at the device pixel ratio of the window.
void drawAhead(qreal devicePixelRatio);

} // namespace MenuIcons
