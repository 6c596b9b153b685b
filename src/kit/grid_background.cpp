#include "kit/grid_background.h"

#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "kit/device_pixels.h"
#include "kit/theme.h"

#include <algorithm>
#include <cmath>

GridBackground::GridBackground(double opacity, QWidget *child, QWidget *parent)
    : QWidget(parent)
    , _opacity(opacity) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    if (child) {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(child);
    }
}

namespace {

// Fills the rectangle, whose edges lie on device pixels, a band of rows at a time. Qt hands a
// fill of more than 95 rows to its paint threads in pieces and waits for them all; for a line
// one pixel wide that hand-off costs many times the fill itself (most of the window's grid's
// time).
void fillInShortRuns(QPainter &painter, const DevicePixels &pixels, const QRectF &rect,
                     const QColor &color) {
    constexpr int rowsPerRun = 64;
    const qreal runHeight = rowsPerRun / pixels.ratio();
    for (qreal top = rect.top(); top < rect.bottom();) {
        const qreal bottom = std::min(rect.bottom(), pixels.snapY(top + runHeight));
        if (bottom <= top)
            break;
        painter.fillRect(QRectF(rect.left(), top, rect.width(), bottom - top), color);
        top = bottom;
    }
}

} // namespace

void GridBackground::paintGrid(QPainter &painter, QSizeF size, double opacity,
                               const QRectF &exposed) {
    // A zero-wide or zero-high area has only zero-length lines: nothing to see.
    if (size.width() <= 0 || size.height() <= 0)
        return;
    // Only the lines across the exposed part, and only over it: a pulsing banner above the grid
    // repaints a small part 60 times a second.
    const QRectF area =
        exposed.isNull() ? QRectF(QPointF(), size) : QRectF(QPointF(), size).intersected(exposed);
    if (area.isEmpty())
        return;
    const auto firstLine = [](qreal from) { return int(std::ceil(from / pitch)) * pitch; };
    const QColor line = Theme::withOpacity(Theme::terminalGreen, opacity);
    painter.save();
    // Each line is a one-pixel rectangle on whole device pixels: the pixels of a 1-wide stroke,
    // at the full line alpha, but filled a row at a time. A stroked line is filled a pixel at a
    // time, and Qt hands any fill of that many pieces to its paint threads and waits for them.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const DevicePixels pixels(painter);
    for (int x = firstLine(area.left()); x < area.right(); x += pitch)
        fillInShortRuns(painter, pixels, pixels.leftSide(QRectF(x, area.top(), 1, area.height())),
                        line);
    for (int y = firstLine(area.top()); y < area.bottom(); y += pitch)
        painter.fillRect(pixels.topSide(QRectF(area.left(), y, area.width(), 1)), line);
    painter.restore();
}

void GridBackground::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    paintGrid(painter, size(), _opacity, event->rect());
}
