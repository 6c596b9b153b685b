/*
 * Attaches a precise single-shot timer to the animation, with the deadline fixed from its total
 * duration at the call. The timer is armed again until that deadline has passed, then the
 * animation is moved to its end.
 */
#include "kit/end_on_time.h"

#include <QAbstractAnimation>
#include <QDeadlineTimer>
#include <QTimer>

#include "core/precise_pause.h"

namespace {

class AnimationDeadline : public QObject {
public:
    explicit AnimationDeadline(QAbstractAnimation *animation)
        : QObject(animation)
        , _animation(animation)
        , _deadline(animation->totalDuration(), Qt::PreciseTimer) {
        _timer.setSingleShot(true);
        _timer.setTimerType(Qt::PreciseTimer);
        connect(&_timer, &QTimer::timeout, this, &AnimationDeadline::_check);
        _arm();
    }

private:
    void _arm() { _timer.start(preciseTimerMsUntil(_deadline)); }
    void _check() {
        // A paused animation counts as not running too: the timer is not armed again, so this
        // deadline no longer ends it.
        if (_animation->state() != QAbstractAnimation::Running)
            return;
        if (!_deadline.hasExpired()) {
            _arm();
            return;
        }
        // Jumping to the end, unlike stop(), also applies the final value.
        _animation->setCurrentTime(_animation->totalDuration());
    }

    QAbstractAnimation *const _animation;
    const QDeadlineTimer _deadline;
    QTimer _timer;
};

} // namespace

void endOnTime(QAbstractAnimation *animation) {
    new AnimationDeadline(animation);
}
