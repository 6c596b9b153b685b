/*
 * Makes a box glide to its child's height. A layout request or a new width leads to _follow(),
 * which compares the target with the present height or the run under way, then leaves things as
 * they are, jumps or starts a new run. The run's frames set the box height, and each step places
 * the child again at its full target height.
 */
#include "kit/animated_height.h"

#include <QResizeEvent>
#include <QVariantAnimation>

AnimatedHeight::AnimatedHeight(QWidget *child, std::chrono::milliseconds duration, QWidget *parent)
    : QWidget(parent)
    , _child(child)
    , _animation(new QVariantAnimation(this)) {
    child->setParent(this);
    _animation->setDuration(int(duration.count()));
    _animation->setEasingCurve(QEasingCurve::Linear);
    connect(_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { _setBoxHeight(value.toInt()); });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _setBoxHeight(targetHeight());
}

int AnimatedHeight::targetHeight() const {
    if (!_child)
        return 0;
    // Until a size has been given explicitly, width() is only a default, so the child's preferred
    // width stands in for it.
    const int width = testAttribute(Qt::WA_Resized) ? this->width() : _child->sizeHint().width();
    const int height =
        _child->hasHeightForWidth() ? _child->heightForWidth(width) : _child->sizeHint().height();
    return std::clamp(height, _child->minimumHeight(), _child->maximumHeight());
}

bool AnimatedHeight::isAnimating() const {
    return _animation->state() == QAbstractAnimation::Running;
}

QSize AnimatedHeight::sizeHint() const {
    // Reports the present height, not the target, so a surrounding layout moves along with the
    // run.
    return QSize(_child ? _child->sizeHint().width() : 0, height());
}

bool AnimatedHeight::event(QEvent *event) {
    // The child's size hint changed (it posts this to a parent that has no layout).
    if (event->type() == QEvent::LayoutRequest)
        _follow();
    return QWidget::event(event);
}

void AnimatedHeight::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The run's own frames change just the height, so they need no new comparison.
    if (event->oldSize().width() != width())
        _follow();
    _placeChild();
}

void AnimatedHeight::_follow() {
    const int target = targetHeight();
    // A run already heading for this target is left alone; restarting it on each layout request
    // would keep prolonging it.
    const bool heading = isAnimating() && _animation->endValue().toInt() == target;
    if (heading || (!isAnimating() && height() == target)) {
        _placeChild();
        return;
    }
    // Until the box is on screen there is nothing to animate: the height is taken at once.
    if (!isVisible()) {
        _animation->stop();
        _setBoxHeight(target);
        return;
    }
    _animation->stop();
    // Starting from the height reached avoids a jump: at 60 on the way from 40 to 100, a new
    // target of 20 runs from 60 down to 20.
    _animation->setStartValue(height());
    _animation->setEndValue(target);
    _animation->start();
    _placeChild();
}

void AnimatedHeight::_setBoxHeight(int height) {
    setFixedHeight(height);
    _placeChild();
}

void AnimatedHeight::_placeChild() {
    if (!_child)
        return;
    const int childHeight = targetHeight();
    // A child 100 high in a box of 60 sits at y = -20, so 20 are clipped above and below.
    _child->setGeometry(0, (height() - childHeight) / 2, width(), childHeight);
}
