#include "core/precise_pause.h"

#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QTimer>

#include <algorithm>

QCoro::Task<> pauseFor(std::chrono::milliseconds duration) {
    // A timer's clock may be a little coarser than the steady clock (a millisecond on Windows):
    // whatever is left when it fires is waited for again.
    const QDeadlineTimer deadline(duration, Qt::PreciseTimer);
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    while (!deadline.hasExpired()) {
        const qint64 leftNs = deadline.remainingTimeNSecs();
        timer.start(std::max<qint64>(1, (leftNs + 999'999) / 1'000'000));
        co_await timer;
    }
}
