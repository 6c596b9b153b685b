#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

// Measures how well the event loop keeps turning: a 10 ms timer notes the largest gap between
// two of its ticks while the gauge lives. A long gap means something blocked the loop.
class EventLoopGauge {
public:
    EventLoopGauge() {
        _timer.setTimerType(Qt::PreciseTimer);
        _timer.setInterval(10);
        QObject::connect(&_timer, &QTimer::timeout, [this] { note(); });
        _clock.start();
        _timer.start();
    }

    // The largest gap so far, the one still open included, in milliseconds.
    qint64 largestGapMs() {
        note();
        return _largest;
    }

private:
    void note() {
        const qint64 now = _clock.elapsed();
        _largest = std::max(_largest, now - _last);
        _last = now;
    }

    QTimer _timer;
    QElapsedTimer _clock;
    qint64 _last = 0;
    qint64 _largest = 0;
};
