#include "app/modal_overlay.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>

#include <algorithm>

#include "kit/after_next_paint.h"
#include "kit/end_on_time.h"
#include "kit/theme.h"

ModalOverlay::ModalOverlay(QWidget *dialog, QWidget *window)
    : QWidget(window)
    , _dialog(dialog) {
    // Moves and wheel turns, which no handler here accepts, would otherwise travel on to the
    // window.
    setAttribute(Qt::WA_NoMousePropagation);
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dialog, 0, 0, Qt::AlignCenter);
    setGeometry(window->rect());
    window->installEventFilter(this);
    show();
    raise();
    fade(0.0, 1.0);
}

void ModalOverlay::dismiss() {
    if (_dismissing)
        return;
    _dismissing = true;
    // A click on the fading dialog lands on the backdrop, which swallows it.
    _dialog->setAttribute(Qt::WA_TransparentForMouseEvents);
    const auto *shown = qobject_cast<QGraphicsOpacityEffect *>(graphicsEffect());
    fade(shown ? shown->opacity() : 1.0, 0.0);
    connect(_fade, &QVariantAnimation::finished, this, [this] {
        emit faded();
        deleteLater();
    });
}

void ModalOverlay::fade(double from, double to) {
    auto *effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(from);
    setGraphicsEffect(effect);
    if (_fade)
        _fade->stop();
    delete _fade;
    _fade = new QVariantAnimation(this);
    _fade->setDuration(fadeMs);
    _fade->setStartValue(from);
    _fade->setEndValue(to);
    // Each step shows the fade as far as the steady clock has come since it began: the
    // animation's own clock trails its steps by several milliseconds.
    QElapsedTimer clock;
    clock.start();
    const auto step = [effect = QPointer(effect), clock, from, to] {
        const double share = std::min(1.0, double(clock.nsecsElapsed()) / (fadeMs * 1e6));
        if (effect)
            effect->setOpacity(from + (to - from) * share);
    };
    connect(_fade, &QVariantAnimation::valueChanged, effect, step);
    connect(_fade, &QVariantAnimation::finished, this, [this, to] {
        // An opaque overlay needs no offscreen composition: drop the effect once faded in.
        if (to >= 1.0)
            setGraphicsEffect(nullptr);
    });
    _fade->start();
    endOnTime(_fade);
    // The animation's first step comes a whole step after its start; the fade's first step is
    // drawn as soon as the window's frame before it is out.
    runAfterNextPaint(window(), step);
}

void ModalOverlay::paintEvent(QPaintEvent *) {
    QPainter(this).fillRect(rect(), Theme::withOpacity(Theme::black, 0.85));
}

// The backdrop swallows every click: only the dialog closes the dialog.
void ModalOverlay::mousePressEvent(QMouseEvent *event) {
    event->accept();
}
void ModalOverlay::mouseReleaseEvent(QMouseEvent *event) {
    event->accept();
}
void ModalOverlay::mouseDoubleClickEvent(QMouseEvent *event) {
    event->accept();
}

bool ModalOverlay::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}
