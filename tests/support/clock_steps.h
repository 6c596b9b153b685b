#pragma once

#include <QTest>

#include <functional>

#include "core/manual_clock.h"

// Ends the clock's pauses one by one, the earliest first, until the condition holds; between
// them the event loop runs for whatever else the code waits for (a reply, a download). False
// when the condition still fails after timeoutMs of real time.
[[nodiscard]] inline bool advanceUntil(ManualClock &clock, const std::function<bool()> &reached,
                                       int timeoutMs = 5000) {
    return QTest::qWaitFor(
        [&] {
            if (reached())
                return true;
            clock.advanceToNextPause();
            return reached();
        },
        timeoutMs);
}
