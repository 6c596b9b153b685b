#pragma once

#include <Qt>

class QScrollArea;
class QScrollBar;
class QWidget;

// Vertical scrolling in the terminal look: no frame, no horizontal scrolling, the content drawn
// over whatever lies beneath, and a scroll bar 6 thick with square ends, a cyan thumb at 80% on
// a dark green track at 10%, without arrow buttons.
namespace TerminalScrollArea {

inline constexpr int barThickness = 6;

// A scroll area around `content` (which it takes), as wide as it is given.
QScrollArea *around(QWidget *content, Qt::ScrollBarPolicy verticalBar);

void styleBar(QScrollBar *bar);

} // namespace TerminalScrollArea
