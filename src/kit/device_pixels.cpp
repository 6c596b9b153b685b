/*
 * Lines rectangles and strokes up with whole device pixels by mapping edges to the device,
 * rounding them there and mapping them back. The painter's transform is taken once, at
 * construction, so an object fits only while that transform stays the same. The side methods snap
 * the rectangle first, then lay a stroke along the inside of one edge.
 */
#include "kit/device_pixels.h"

#include <QBrush>
#include <QPainter>

#include <algorithm>
#include <cmath>

DevicePixels::DevicePixels(const QPainter &painter)
    : _toDevice(painter.deviceTransform())
    , _toLogical(_toDevice.inverted()) {}

int DevicePixels::thickness(qreal width) const {
    // Never less than one device pixel, so a thin line can't vanish; at a ratio of 1.5 a width of
    // 1 becomes 2 pixels and a width of 2 becomes 3.
    return std::max(1, int(std::lround(width * ratio())));
}

qreal DevicePixels::snapX(qreal x) const {
    // The other coordinate is passed as 0, which suits transforms that scale and move but don't
    // rotate or shear. At a scale of 1.5, x = 3 maps to 4.5, rounds to 5 and returns as about
    // 3.33.
    return _toLogical.map(QPointF(std::round(_toDevice.map(QPointF(x, 0)).x()), 0)).x();
}

qreal DevicePixels::snapY(qreal y) const {
    return _toLogical.map(QPointF(0, std::round(_toDevice.map(QPointF(0, y)).y()))).y();
}

QRectF DevicePixels::snapped(const QRectF &rect) const {
    // Rounds the edges rather than the size, so rectangles that share an edge still meet.
    return QRectF(QPointF(snapX(rect.left()), snapY(rect.top())),
                  QPointF(snapX(rect.right()), snapY(rect.bottom())));
}

QRectF DevicePixels::leftSide(const QRectF &rect, qreal width) const {
    const QRectF box = snapped(rect);
    return QRectF(box.left(), box.top(), thickness(width) / ratio(), box.height());
}

QRectF DevicePixels::rightSide(const QRectF &rect, qreal width) const {
    const QRectF box = snapped(rect);
    const qreal side = thickness(width) / ratio();
    return QRectF(box.right() - side, box.top(), side, box.height());
}

QRectF DevicePixels::topSide(const QRectF &rect, qreal width) const {
    const QRectF box = snapped(rect);
    return QRectF(box.left(), box.top(), box.width(), thickness(width) / ratio());
}

QRectF DevicePixels::bottomSide(const QRectF &rect, qreal width) const {
    const QRectF box = snapped(rect);
    const qreal side = thickness(width) / ratio();
    return QRectF(box.left(), box.bottom() - side, box.width(), side);
}

void DevicePixels::fillFrame(QPainter &painter, const QRectF &rect, qreal width,
                             const QBrush &brush) const {
    const QRectF top = topSide(rect, width);
    const QRectF bottom = bottomSide(rect, width);
    painter.fillRect(top, brush);
    painter.fillRect(bottom, brush);
    // The sides run between the top and the bottom, so that a translucent frame's corners are
    // painted once.
    const qreal side = thickness(width) / ratio();
    // Measured between the strokes as snapped, so the sides meet them without a gap.
    const qreal height = bottom.top() - top.bottom();
    painter.fillRect(QRectF(top.left(), top.bottom(), side, height), brush);
    painter.fillRect(QRectF(top.right() - side, top.bottom(), side, height), brush);
}
