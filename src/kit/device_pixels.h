#pragma once

#include <QRectF>
#include <QTransform>

class QBrush;
class QPainter;

// Lines on whole device pixels. At a fractional scale factor a line one logical pixel wide
// starts and ends between device pixels and shows as two paler rows; placed by this, a line `w`
// logical pixels wide is round(w × ratio) device pixels (at least one), edge to edge on device
// pixels, wherever the widget itself lands. The painter must only scale and translate, as a
// widget's own painter does.
class DevicePixels {
public:
    explicit DevicePixels(const QPainter &painter);

    // Device pixels per logical pixel.
    qreal ratio() const { return _toDevice.m11(); }
    // How many device pixels a line `width` logical pixels wide covers.
    int thickness(qreal width) const;

    // The logical x (y) of the device-pixel boundary nearest to `x` (`y`).
    qreal snapX(qreal x) const;
    qreal snapY(qreal y) const;
    // The rectangle with each edge moved to the nearest device-pixel boundary.
    QRectF snapped(const QRectF &rect) const;

    // A line `width` wide along the left (right, top, bottom) edge of `rect`, inside it.
    QRectF leftSide(const QRectF &rect, qreal width = 1) const;
    QRectF rightSide(const QRectF &rect, qreal width = 1) const;
    QRectF topSide(const QRectF &rect, qreal width = 1) const;
    QRectF bottomSide(const QRectF &rect, qreal width = 1) const;

    // The four sides of a frame `width` wide just inside `rect`, each pixel painted once.
    void fillFrame(QPainter &painter, const QRectF &rect, qreal width, const QBrush &brush) const;

private:
    QTransform _toDevice;
    QTransform _toLogical;
};
