#pragma once

#include <QCoroTask>

#include <chrono>

// Where the flows take their time from. The application hands in a PreciseClock; tests and the
// gallery hand in a ManualClock, which stands still until they move it.
class Clock {
public:
    Clock() = default;
    Clock(const Clock &) = delete;
    Clock &operator=(const Clock &) = delete;
    virtual ~Clock() = default;

    // Ends once the duration has passed on this clock, never earlier.
    virtual QCoro::Task<> pause(std::chrono::milliseconds duration) = 0;
};
