#include "core/precise_clock.h"

#include "core/precise_pause.h"

QCoro::Task<> PreciseClock::pause(std::chrono::milliseconds duration) {
    return pauseFor(duration);
}
