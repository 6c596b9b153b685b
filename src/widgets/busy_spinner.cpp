/*
 * Draws an arc whose length and angle both follow one looping animation value that runs from 0 to
 * 1. Each change of the value requests a repaint, and paintEvent works out the whole picture from
 * the current value.
 */
#include "widgets/busy_spinner.h"

#include "widgets/run_while_shown.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>

namespace {

constexpr int cycleMs = 1333;
constexpr double turnsPerCycle = 1.5;
constexpr double shortestArc = 20;
constexpr double longestArc = 270;

} // namespace

BusySpinner::BusySpinner(const QColor &color, QWidget *parent)
    : QWidget(parent)
    , _color(color)
    , _turn(new QVariantAnimation(this)) {
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _turn->setStartValue(0.0);
    _turn->setEndValue(1.0);
    _turn->setDuration(cycleMs);
    _turn->setLoopCount(-1);
    connect(_turn, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    runWhileShown(_turn, this);
}

void BusySpinner::paintEvent(QPaintEvent *) {
    const double phase = _turn->currentValue().toDouble();
    // The arc shrinks and grows back once per cycle while the whole turns.
    const double arc = shortestArc + (longestArc - shortestArc) *
                                         (0.5 + 0.5 * std::cos(2 * std::numbers::pi * phase));
    // Qt measures angles anticlockwise from three o'clock, so 90 is the top and a falling start
    // turns clockwise. At phase 0.5 the start is 90 - 270 = -180 and the arc is at its shortest,
    // 20 degrees.
    const double start = 90 - 360 * turnsPerCycle * phase;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(_color, strokeWidth);
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    // A stroke is centred on its path, so moving the path in by half the width, 2 pixels, keeps
    // the outer edge inside the widget.
    const double inset = strokeWidth / 2.0;
    // drawArc takes sixteenths of a degree, and a negative span runs clockwise.
    painter.drawArc(QRectF(rect()).adjusted(inset, inset, -inset, -inset), int(start * 16),
                    int(-arc * 16));
}
