#pragma once

#include <QImage>

#include "pixel_probe.h"

// The pixels of `image` in `area` that satisfy `is`, as a mask cut to their bounds: two pictures
// of the same text give equal masks wherever each was placed. Null when no pixel satisfies `is`.
inline QImage maskWhere(const QImage &image, const PixelProbe::Predicate &is, QRect area = {}) {
    const QRect bounds = PixelProbe::boundsWhere(image, is, area);
    QImage mask(bounds.size(), QImage::Format_Mono);
    mask.fill(0);
    for (int y = 0; y < bounds.height(); ++y)
        for (int x = 0; x < bounds.width(); ++x)
            if (is(image.pixelColor(bounds.topLeft() + QPoint(x, y))))
                mask.setPixel(x, y, 1);
    return mask;
}
