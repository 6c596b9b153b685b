/*
 * Paints a bar or a ring from one looping phase between 0 and 1. The animation itself only
 * requests repaints; paintEvent() reads its current value and hands it to the painting method for
 * the shape, which is fixed at construction. Showing the widget starts the loop and hiding it
 * stops the loop, so a hidden indicator causes no repaints.
 */
#include "kit/busy_indicator.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

#include "kit/theme.h"

namespace {

constexpr int barHeight = 4;
constexpr int circleSize = 36;
constexpr int ringWidth = 4;
constexpr int cycleMs = 1400;

} // namespace

BusyIndicator::BusyIndicator(Shape shape, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , _shape(shape)
    , _color(color)
    , _cycle(new QVariantAnimation(this)) {
    _cycle->setStartValue(0.0);
    _cycle->setEndValue(1.0);
    _cycle->setDuration(cycleMs);
    // A loop count of -1 repeats until stop() is called.
    _cycle->setLoopCount(-1);
    // Of update()'s overloads the one without arguments is picked, so the signal's value is
    // dropped and the whole widget repaints.
    connect(_cycle, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    if (shape == Shape::bar)
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    else
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedHeight(shape == Shape::bar ? barHeight : circleSize);
    if (shape == Shape::circle)
        setFixedWidth(circleSize);
}

void BusyIndicator::setColor(const QColor &color) {
    _color = color;
    update();
}

bool BusyIndicator::isAnimating() const {
    return _cycle->state() == QAbstractAnimation::Running;
}

QSize BusyIndicator::sizeHint() const {
    // The bar's width is only a hint; its Expanding policy lets it take more.
    return _shape == Shape::bar ? QSize(circleSize, barHeight) : QSize(circleSize, circleSize);
}

void BusyIndicator::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    _cycle->start();
}

void BusyIndicator::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    _cycle->stop();
}

void BusyIndicator::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const double phase = _cycle->currentValue().toDouble();
    if (_shape == Shape::bar)
        _paintBar(painter, phase);
    else
        _paintCircle(painter, phase);
}

void BusyIndicator::_paintBar(QPainter &painter, double phase) const {
    const QRectF track = rect();
    painter.fillRect(track, Theme::withOpacity(_color, 0.2));
    // A segment of 40% of the track enters at the left and leaves at the right.
    const double segment = track.width() * 0.4;
    // On a track of 100 the segment is 40 wide and its left edge goes from -40 through 30 at half
    // phase to 100. It is out of sight at both ends, so the restart shows no jump.
    const double left = -segment + phase * (track.width() + segment);
    painter.fillRect(QRectF(left, 0, segment, track.height()).intersected(track), _color);
}

void BusyIndicator::_paintCircle(QPainter &painter, double phase) const {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(_color, ringWidth, Qt::SolidLine, Qt::FlatCap));
    // A pen is centred on its path, so half its width comes off each side to keep the ring inside
    // the widget.
    const double inset = ringWidth / 2.0;
    const QRectF ring = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // The arc turns once per cycle and grows and shrinks between a tenth and three quarters.
    const double sweep = 36 + 234 * (0.5 - 0.5 * std::cos(phase * 2 * M_PI));
    // The sweep is 36 degrees at phase 0, 270 at 0.5 and 36 again at 1, while the start makes a
    // full turn, so the loop closes smoothly.
    const double start = 90 - phase * 360;
    // drawArc() takes sixteenths of a degree, counted anticlockwise from three o'clock: 90 is the
    // top, and the negative sweep runs clockwise.
    painter.drawArc(ring, int(start * 16), int(-sweep * 16));
}
