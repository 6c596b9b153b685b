/*
 * Measures and paints through the same line-breaking routine, so that a height computed for a
 * width matches the text painted at that width in the same font.
 */
#include "kit/wrapped_text.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace {

// Lays the text out at `width`; returns the height of the block.
qreal layOut(QTextLayout &layout, qreal width, Qt::Alignment horizontal) {
    QTextOption option(horizontal);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // At least 1, so that a zero or negative width still gives usable lines.
        line.setLineWidth(std::max<qreal>(1, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

} // namespace

namespace WrappedText {

int height(const QFont &font, const QString &text, qreal width) {
    QTextLayout layout(text, font);
    // Rounded up, since truncation could clip the last line: 40.2 becomes 41. The alignment passed
    // here has no effect on the height.
    return int(std::ceil(layOut(layout, width, Qt::AlignLeft)));
}

void paint(QPainter &painter, const QRectF &area, const QFont &font, const QString &text,
           Qt::Alignment horizontal) {
    QTextLayout layout(text, font);
    const qreal blockHeight = layOut(layout, area.width(), horizontal);
    // A block taller than the area overflows equally at both ends: 60 high in an area of 40, it
    // starts 10 above the top.
    layout.draw(&painter, QPointF(area.left(), area.top() + (area.height() - blockHeight) / 2));
}

} // namespace WrappedText
