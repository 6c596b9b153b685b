#pragma once

#include <functional>

class QWidget;

// Runs `action` once, when the event loop is next free after the widget was first painted (its
// picture then on its way to the screen): for work that the first frame must not wait for.
// Nothing runs for a widget that is deleted first.
void runAfterFirstPaint(QWidget *widget, std::function<void()> action);
