/*
 * Paints at most one wash: none on a disabled button, and the pressed one takes precedence over
 * hover and keyboard focus.
 */
#include "kit/ink_overlay.h"

#include <QPainter>

#include "kit/focusable_button.h"

namespace InkOverlay {

void paint(QPainter &painter, const QRectF &area, const FocusableButton &button) {
    if (!button.isEnabled())
        return;
    if (button.isDown())
        painter.fillRect(area, pressed);
    else if (button.underMouse() || button.showsFocusMark())
        painter.fillRect(area, hover);
}

} // namespace InkOverlay
