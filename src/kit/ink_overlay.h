#pragma once

#include <QColor>

class FocusableButton;
class QPainter;
class QRectF;

// The theme's ink feedback over a control that defines no colours for it: a faint light wash
// while the pointer hovers or the keyboard has put the focus on it, a stronger one while pressed.
// The button needs Qt::WA_Hover so that it repaints when the pointer enters and leaves.
namespace InkOverlay {

inline const QColor hover = QColor(255, 255, 255, 10);
inline const QColor pressed = QColor(255, 255, 255, 31);

void paint(QPainter &painter, const QRectF &area, const FocusableButton &button);

} // namespace InkOverlay
