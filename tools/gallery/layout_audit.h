#pragma once

#include <QStringList>

class QWidget;

// What a laid-out window shows of its widgets, in logical pixels of the window.
namespace LayoutAudit {

// Every shown widget, one line each in the order of the widget tree: its path of class names
// (and object names) and its rectangle in the window. Two windows laid out alike list alike.
QStringList listing(const QWidget *window);

// What the layout failed to fit, one line each: a shown widget reaching outside the window (or,
// inside a scroll area, wider than the area shows), two shown widgets of one layout lying over
// each other, a widget smaller than the least size it needs, and a label too small for its text.
QStringList faults(const QWidget *window);

} // namespace LayoutAudit
