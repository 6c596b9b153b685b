#include "core/precise_pause.h"

#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QTimer>

#include <algorithm>
#include <limits>

QCoro::Task<> pauseFor(std::chrono::milliseconds duration) {
    // A timer's clock may be a little coarser than the steady clock (a millisecond on Windows):
    // whatever is left when it fires is waited for again.
    const QDeadlineTimer deadline(duration, Qt::PreciseTimer);
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    while (!deadline.hasExpired()) {
        const qint64 leftMs = (deadline.remainingTimeNSecs() + 999'999) / 1'000'000;
        // A longer pause than a timer can hold runs on as many timers as it takes.
        timer.start(
            static_cast<int>(std::clamp<qint64>(leftMs, 1, std::numeric_limits<int>::max())));
        co_await timer;
    }
}
