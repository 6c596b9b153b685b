#include "core/manual_clock.h"

#include <QAnimationDriver>

#include <algorithm>

using namespace std::chrono_literals;

class ManualClock::DueAwaiter {
public:
    DueAwaiter(ManualClock &clock, std::chrono::milliseconds due)
        : _clock(clock)
        , _due(due) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        _clock._waiting.push_back({_due, _clock._pausesBegun++, handle});
    }
    void await_resume() const noexcept {}

private:
    ManualClock &_clock;
    std::chrono::milliseconds _due;
};

// Qt asks a driver of its own for the time, and never moves it by itself.
class ManualClock::AnimationDriver final : public QAnimationDriver {
public:
    explicit AnimationDriver(const ManualClock &clock)
        : _clock(clock) {}

    // Qt counts an animation's time from the moment the driver starts.
    qint64 elapsed() const override { return (_clock.now() - _startedAt).count(); }
    void step() {
        if (isRunning())
            advanceAnimation();
    }

protected:
    void start() override {
        _startedAt = _clock.now();
        QAnimationDriver::start();
    }

private:
    const ManualClock &_clock;
    std::chrono::milliseconds _startedAt{0};
};

ManualClock::ManualClock() = default;

ManualClock::~ManualClock() {
    _ending = true;
    _animations.reset();
    while (_endEarliestDueBy(std::chrono::milliseconds::max())) {
    }
}

QCoro::Task<> ManualClock::pause(std::chrono::milliseconds duration) {
    if (duration <= 0ms || _ending)
        co_return;
    co_await DueAwaiter(*this, _now + duration);
}

void ManualClock::advance(std::chrono::milliseconds duration) {
    const std::chrono::milliseconds target = _now + duration;
    while (_endEarliestDueBy(target)) {
    }
    _moveTo(target);
}

bool ManualClock::advanceToNextPause() {
    if (_waiting.empty())
        return false;
    const auto earliest =
        std::min_element(_waiting.cbegin(), _waiting.cend(),
                         [](const Waiting &a, const Waiting &b) { return a.due < b.due; });
    advance(earliest->due - _now);
    return true;
}

void ManualClock::driveAnimations() {
    if (_animations)
        return;
    _animations = std::make_unique<AnimationDriver>(*this);
    _animations->install();
}

bool ManualClock::_endEarliestDueBy(std::chrono::milliseconds moment) {
    const auto earliest =
        std::min_element(_waiting.begin(), _waiting.end(), [](const Waiting &a, const Waiting &b) {
            return a.due < b.due || (a.due == b.due && a.begun < b.begun);
        });
    if (earliest == _waiting.end() || earliest->due > moment)
        return false;
    const Waiting ending = *earliest;
    _waiting.erase(earliest);
    _moveTo(ending.due);
    // The coroutine runs on from here until it waits again; it may begin another pause.
    ending.handle.resume();
    return true;
}

void ManualClock::_moveTo(std::chrono::milliseconds moment) {
    if (moment <= _now)
        return;
    _now = moment;
    if (_animations)
        _animations->step();
}
