#pragma once

#include <QAbstractAnimation>
#include <QList>
#include <QObject>

#include <algorithm>

// No animation with an end runs in the object or beneath it: its fades, size changes and page
// transitions are over. An endless one (a busy indicator's) does not count.
inline bool animationsEnded(const QObject *root) {
    const QList<QAbstractAnimation *> animations = root->findChildren<QAbstractAnimation *>();
    return std::none_of(animations.cbegin(), animations.cend(), [](const QAbstractAnimation *one) {
        return one->state() == QAbstractAnimation::Running && one->totalDuration() >= 0;
    });
}
