#pragma once

#include <QRect>
#include <QSize>

// The window's first frame on a screen whose usable area (without panels and docks) is
// `available`: the preferred size where it fits, else as much of the area as it can have but
// never below the minimum; centred in the area. Where even the minimum is larger than the area,
// the frame starts at the area's top or left edge, so that the title bar and its buttons stay
// on the screen.
QRect firstWindowGeometry(const QRect &available, QSize preferred, QSize minimum);
