/*
 * Covers the window with a child widget that centres the dialog, follows the window's size through
 * an event filter and animates its own opacity. One helper, fade(), serves both directions: the
 * constructor runs it from 0 to 1, and dismiss() runs it back to 0, then emits faded() and
 * schedules the deletion.
 */
#include "app/modal_overlay.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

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
    // A dismissal halfway through the fade-in starts from the opacity reached, say 0.4, instead of
    // jumping to 1 first.
    fade(_fade ? _fade->currentValue().toDouble() : 1.0, 0.0);
    // Connected only after fade(), which has just replaced the animation and dropped the old one's
    // connections.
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
    connect(_fade, &QVariantAnimation::valueChanged, effect,
            [effect](const QVariant &value) { effect->setOpacity(value.toDouble()); });
    connect(_fade, &QVariantAnimation::finished, this, [this, to] {
        // An opaque overlay needs no offscreen composition: drop the effect once faded in.
        if (to >= 1.0)
            setGraphicsEffect(nullptr);
    });
    _fade->start();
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
