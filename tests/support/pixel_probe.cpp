/*
 * Renders a widget into an image and answers questions about its pixels. Tests pass a predicate
 * such as near() or reddish() to the scanning functions, which read colours one pixel at a time
 * and return positions, bounds or a verdict.
 */
#include "pixel_probe.h"

#include <QWidget>

#include <cstdlib>

namespace PixelProbe {

QImage grab(QWidget *widget, QColor background) {
    // Painting happens in the premultiplied format; the conversion at the end gives plain ARGB for
    // reading colours back.
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.convertToFormat(QImage::Format_ARGB32);
}

bool painted(QColor c) {
    return c.alpha() > 0;
}

Predicate near(QColor target, int tolerance) {
    // The tolerance is inclusive: with a target red of 100 and a tolerance of 8, reds from 92 to
    // 108 pass.
    return [target, tolerance](QColor c) {
        return std::abs(c.red() - target.red()) <= tolerance &&
               std::abs(c.green() - target.green()) <= tolerance &&
               std::abs(c.blue() - target.blue()) <= tolerance &&
               std::abs(c.alpha() - target.alpha()) <= tolerance;
    };
}

bool reddish(QColor c) {
    // Red must exceed three times green: at red 90, green 29 passes (87) and green 30 fails (90).
    // Blue is not looked at.
    return c.red() > 60 && c.red() > 3 * c.green() && c.alpha() > 0;
}

QList<int> columnsWhere(const QImage &image, int y, const Predicate &is) {
    QList<int> xs;
    for (int x = 0; x < image.width(); ++x)
        if (is(image.pixelColor(x, y)))
            xs.append(x);
    return xs;
}

QList<int> rowsWhere(const QImage &image, int x, const Predicate &is) {
    QList<int> ys;
    for (int y = 0; y < image.height(); ++y)
        if (is(image.pixelColor(x, y)))
            ys.append(y);
    return ys;
}

QRect boundsWhere(const QImage &image, const Predicate &is, QRect area) {
    // A null area, the default, stands for the whole image; any other area is clipped to the
    // image.
    if (area.isNull())
        area = image.rect();
    area &= image.rect();
    QRect bounds;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (is(image.pixelColor(x, y)))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

bool allWhere(const QImage &image, QRect area, const Predicate &is) {
    // Nothing is clipped here, unlike in boundsWhere(): a pixel outside the image makes the answer
    // false. An empty area gives true.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (!image.rect().contains(x, y) || !is(image.pixelColor(x, y)))
                return false;
    return true;
}

int maxChannel(const QImage &image, QRect area, int channel) {
    // This is also the result when the area lies wholly outside the image.
    int best = 0;
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The channel indexes this array directly, so it must be from 0 to 3.
            const int values[] = {c.red(), c.green(), c.blue(), c.alpha()};
            best = std::max(best, values[channel]);
        }
    return best;
}

// The step must be positive or the loop would not end. steps(0, 10, 4) gives 0, 4, 8; a last below
// first gives an empty list.
QList<int> steps(int first, int last, int step) {
    QList<int> values;
    for (int v = first; v <= last; v += step)
        values.append(v);
    return values;
}

} // namespace PixelProbe
