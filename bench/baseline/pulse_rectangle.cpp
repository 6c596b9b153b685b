/*
 * Drives a widget's opacity from an endless animation: each new value is stored and schedules a
 * repaint, and painting fills the whole widget at the latest value.
 */
#include "pulse_rectangle.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

namespace {

// Folds one 0 to 1 run into a rise and a fall: 0.25 and 0.75 both ask the curve for 0.5, so a loop
// ends where the next begins, without a jump.
qreal upAndBack(qreal progress) {
    static const QEasingCurve easeInOut = [] {
        QEasingCurve curve(QEasingCurve::BezierSpline);
        curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
        return curve;
    }();
    return easeInOut.valueForProgress(progress < 0.5 ? 2 * progress : 2 * (1 - progress));
}

} // namespace

PulseRectangle::PulseRectangle(QSize size, QWidget *parent)
    : QWidget(parent)
    , _pulse(new QVariantAnimation(this)) {
    setFixedSize(size);
    QEasingCurve curve;
    curve.setCustomType(upAndBack);
    _pulse->setEasingCurve(curve);
    _pulse->setStartValue(0.2);
    _pulse->setEndValue(1.0);
    _pulse->setDuration(2000);
    _pulse->setLoopCount(-1);
    connect(_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _opacity = value.toDouble();
        update();
    });
    _pulse->start();
}

void PulseRectangle::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setOpacity(_opacity);
    painter.fillRect(rect(), QColor::fromRgba(0xFFFF003C));
}
