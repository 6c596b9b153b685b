#include "app/page_transition.h"

#include <QCoreApplication>
#include <QPainter>
#include <QVariantAnimation>

#include "kit/after_next_paint.h"
#include "kit/end_on_time.h"

namespace {

// The screen as it will look once laid out: texts that wrap to the width settle over a few
// rounds of layout requests, which are run here before the picture is taken.
QPixmap settledPicture(QWidget *screen) {
    constexpr int layoutRounds = 4;
    for (int round = 0; round < layoutRounds; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return screen->grab();
}

} // namespace

PageTransition::PageTransition(const QPixmap &oldScreen, QWidget *window)
    : QWidget(window)
    , _oldScreen(oldScreen)
    , _animation(new QVariantAnimation(this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(window->rect());
    _animation->setDuration(int(duration.count()));
    _animation->setStartValue(0.0);
    _animation->setEndValue(1.0);
    _animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { _setProgress(value.toDouble()); });
    connect(_animation, &QVariantAnimation::finished, this, &QObject::deleteLater);
    show();
    raise();
    _animation->start();
    endOnTime(_animation);
    // The first frame shows the old screen alone, the new one still fully transparent: its
    // picture is taken once that frame is on its way, well within the animation's first step.
    runAfterNextPaint(this, [this] { _takeNewPicture(); });
}

void PageTransition::setNewScreen(QWidget *screen) {
    _newScreenWidget = screen;
}

void PageTransition::_takeNewPicture() {
    if (_newScreen.isNull() && _newScreenWidget)
        _newScreen = settledPicture(_newScreenWidget);
}

void PageTransition::freezeAt(double progress) {
    _animation->stop();
    _setProgress(progress);
}

void PageTransition::_setProgress(double progress) {
    if (progress > 0)
        _takeNewPicture();
    _progress = progress;
    update();
}

void PageTransition::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.drawPixmap(rect(), _oldScreen);
    if (_newScreen.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(_progress);
    const double scale = startScale + (1 - startScale) * _progress;
    QRectF target(QPointF(), QSizeF(size()) * scale);
    target.moveCenter(QRectF(rect()).center());
    painter.drawPixmap(target, _newScreen, QRectF(_newScreen.rect()));
}
