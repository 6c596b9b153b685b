#include "core/hold_controller.h"

#include <QVariantAnimation>

#include <cmath>

HoldController::HoldController(QObject *parent)
    : QObject(parent)
    , _run(new QVariantAnimation(this)) {
    _run->setEasingCurve(QEasingCurve::Linear);
    connect(_run, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        if (_preparing)
            return;
        _value = value.toDouble();
        emit valueChanged(_value);
    });
}

bool HoldController::isRunning() const {
    return _run->state() == QAbstractAnimation::Running;
}

void HoldController::setValue(double value) {
    _run->stop();
    _value = value;
    emit valueChanged(_value);
}

void HoldController::_runTo(double target) {
    _run->stop();
    if (_value == target)
        return;
    const auto duration = std::lround(std::abs(target - _value) * double(fullRun.count()));
    if (duration == 0) {
        setValue(target);
        return;
    }
    // Setting up and starting a run report values of their own whenever they please; the run's
    // first frame is reported here instead, at once, from where the value stands.
    _preparing = true;
    _run->setStartValue(_value);
    _run->setEndValue(target);
    _run->setDuration(int(duration));
    _run->start();
    _preparing = false;
    emit valueChanged(_value);
}
