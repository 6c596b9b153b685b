/*
 * Adds activation by Enter to Qt's button and remembers whether the focus came from the keyboard.
 * The focus and mouse handlers keep that flag and ask for a repaint; drawing the mark is left to
 * the subclass's painting.
 */
#include "kit/focusable_button.h"

#include <QKeyEvent>
#include <QPainter>

#include "kit/theme.h"

FocusableButton::FocusableButton(QWidget *parent)
    : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
}

void FocusableButton::paintFocusMark(QPainter &painter, const QRect &area) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(Theme::cyan, 1);
    pen.setDashPattern({2, 2});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A 1 px outline covers one pixel more than its rectangle each way, so an area 10 wide is
    // drawn as 9.
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    painter.restore();
}

void FocusableButton::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void FocusableButton::focusInEvent(QFocusEvent *event) {
    _focusFromKeyboard = isKeyboardFocus(event->reason());
    QAbstractButton::focusInEvent(event);
    update();
}

void FocusableButton::focusOutEvent(QFocusEvent *event) {
    _focusFromKeyboard = false;
    QAbstractButton::focusOutEvent(event);
    update();
}

void FocusableButton::mousePressEvent(QMouseEvent *event) {
    // Pressing a button that already has the focus brings no focusInEvent(), so the flag is
    // cleared here.
    if (_focusFromKeyboard) {
        _focusFromKeyboard = false;
        update();
    }
    QAbstractButton::mousePressEvent(event);
}
