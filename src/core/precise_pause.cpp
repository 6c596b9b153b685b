#include "core/precise_pause.h"

#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QTimer>

#include <algorithm>
#include <limits>

int preciseTimerMsUntil(const QDeadlineTimer &deadline) {
    const qint64 leftMs = (deadline.remainingTimeNSecs() + 999'999) / 1'000'000;
    // A longer wait than a timer can hold runs on as many timers as it takes.
    return static_cast<int>(std::clamp<qint64>(leftMs, 1, std::numeric_limits<int>::max()));
}

QCoro::Task<> pauseFor(std::chrono::milliseconds duration) {
    // Whatever is left when the timer fires is waited for again.
    const QDeadlineTimer deadline(duration, Qt::PreciseTimer);
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    while (!deadline.hasExpired()) {
        timer.start(preciseTimerMsUntil(deadline));
        co_await timer;
    }
}
