#pragma once

#include <functional>

class QWidget;

// Runs `action` once, when the event loop is next free after the widget was next painted (its
// picture then on its way to the screen): for work that a frame must not wait for. A window
// counts as painted whenever any part of it is. Nothing runs for a widget that is deleted first.
void runAfterNextPaint(QWidget *widget, std::function<void()> action);
