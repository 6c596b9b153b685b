/*
 * Turns a widget's height-for-width into layout hints and requests another layout pass when the
 * two disagree.
 */
#include "kit/width_following.h"

#include <QWidget>

namespace WidthFollowing {

QSize hint(const QWidget *widget, int naturalWidth) {
    // WA_Resized is set by an explicit resize; until then width() is only a default and says
    // nothing about the layout.
    const int width = widget->testAttribute(Qt::WA_Resized) ? widget->width() : naturalWidth;
    return QSize(width, widget->heightForWidth(width));
}

QSize minimum(const QWidget *widget, int minimumWidth, int naturalWidth) {
    return QSize(minimumWidth, widget->heightForWidth(naturalWidth));
}

void afterResize(QWidget *widget) {
    // A matching height ends the exchange, so the layout is not asked again without need.
    if (widget->height() != widget->heightForWidth(widget->width()))
        widget->updateGeometry();
}

} // namespace WidthFollowing
