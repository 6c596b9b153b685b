#pragma once

#include <coroutine>
#include <memory>
#include <vector>

#include "core/clock.h"

class QAnimationDriver;

// A clock that stands still until it is moved: tests and the gallery move it to the moment they
// want, so a flow's pauses cost no real time and end exactly when due. It may also drive Qt's
// animations, which then stand still with it.
class ManualClock final : public Clock {
public:
    ManualClock();
    // Ends every pause still waiting, each at its own moment, so that no coroutine is left
    // suspended on a clock that is gone; a pause begun meanwhile ends at once.
    ~ManualClock() override;

    QCoro::Task<> pause(std::chrono::milliseconds duration) override;

    // The time that has passed on this clock since it was made.
    std::chrono::milliseconds now() const { return _now; }
    qsizetype pausesWaiting() const { return qsizetype(_waiting.size()); }

    // Moves the clock on by the duration. Each pause that falls due on the way ends at its own
    // moment, the earliest first, and what waited for it runs until it waits again before the
    // clock moves on.
    void advance(std::chrono::milliseconds duration);
    // Moves the clock to the end of the earliest pause waiting, which ends (and any other due
    // then); false when no pause waits.
    bool advanceToNextPause();

    // From now on, Qt's animations on this thread take their time from this clock, until it is
    // destroyed: they move only when it does.
    void driveAnimations();

private:
    struct Waiting {
        std::chrono::milliseconds due;
        quint64 begun;
        std::coroutine_handle<> handle;
    };
    class DueAwaiter;
    class AnimationDriver;

    // Ends the earliest pause due by the moment, if there is one.
    bool _endEarliestDueBy(std::chrono::milliseconds moment);
    void _moveTo(std::chrono::milliseconds moment);

    std::chrono::milliseconds _now{0};
    quint64 _pausesBegun = 0;
    bool _ending = false;
    std::vector<Waiting> _waiting;
    std::unique_ptr<AnimationDriver> _animations;
};
