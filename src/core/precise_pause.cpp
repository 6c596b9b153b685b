#include "core/precise_pause.h"

#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QTimer>

#include <algorithm>

int preciseTimerMsUntil(const QDeadlineTimer &deadline) {
    const qint64 leftNs = deadline.remainingTimeNSecs();
    return int(std::max<qint64>(1, (leftNs + 999'999) / 1'000'000));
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
