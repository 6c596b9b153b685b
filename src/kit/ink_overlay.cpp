#include "kit/ink_overlay.h"

#include <QAbstractButton>
#include <QPainter>

namespace InkOverlay {

void paint(QPainter &painter, const QRectF &area, const QAbstractButton &button) {
    if (!button.isEnabled())
        return;
    if (button.isDown())
        painter.fillRect(area, pressed);
    else if (button.underMouse() ||
             (button.hasFocus() && button.window()->testAttribute(Qt::WA_KeyboardFocusChange)))
        painter.fillRect(area, hover);
}

} // namespace InkOverlay
