#include "app/window_placement.h"

#include <algorithm>

QRect firstWindowGeometry(const QRect &available, QSize preferred, QSize minimum) {
    QRect frame(QPoint(), preferred.boundedTo(available.size()).expandedTo(minimum));
    frame.moveCenter(available.center());
    frame.moveTo(std::max(frame.left(), available.left()), std::max(frame.top(), available.top()));
    return frame;
}
