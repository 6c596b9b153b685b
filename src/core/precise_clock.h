#pragma once

#include "core/clock.h"

// Real time on precise timers: the clock the application runs on.
class PreciseClock final : public Clock {
public:
    QCoro::Task<> pause(std::chrono::milliseconds duration) override;
};
