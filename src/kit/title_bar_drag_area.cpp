/*
 * Turns mouse events into window moves, with _drag linking one event to the next. A press chooses
 * between the system move, a pending manual one and none; movement can turn pending into manual,
 * and a release or double click returns to none.
 */
#include "kit/title_bar_drag_area.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWindow>

#include "kit/window_control_buttons.h"
#include "kit/window_system.h"

TitleBarDragArea::TitleBarDragArea(QWidget *parent)
    : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAccessibleName(QStringLiteral("Заголовок окна"));
}

void TitleBarDragArea::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    event->accept();
    _pressGlobal = event->globalPosition().toPoint();
    // Both start positions are kept before the system move is tried, ready for the manual path if
    // it is refused.
    _windowAtPress = window()->pos();
    // Handed over at the press, the window manager moves the window from the press's position,
    // and owns the pointer until the button is released.
    QWindow *handle = window()->windowHandle();
    if (handle && handle->startSystemMove()) {
        _drag = Drag::system;
        return;
    }
    const bool placesItself = WindowSystem::current().placesOwnWindow();
    _drag = placesItself ? Drag::pending : Drag::none;
}

void TitleBarDragArea::mouseMoveEvent(QMouseEvent *event) {
    const QPoint global = event->globalPosition().toPoint();
    // Checked only while pending: once manual, the window keeps following even when the pointer
    // comes back near the press.
    if (_drag == Drag::pending &&
        (global - _pressGlobal).manhattanLength() >= QApplication::startDragDistance())
        _drag = Drag::manual;
    // Measured from the press, so errors don't add up: window at (40, 30), pointer from (100, 100)
    // to (130, 105), gives (70, 35).
    if (_drag == Drag::manual)
        window()->move(_windowAtPress + (global - _pressGlobal));
    event->accept();
}

void TitleBarDragArea::mouseReleaseEvent(QMouseEvent *event) {
    if (_drag == Drag::system)
        WindowSystem::current().endSystemMoveOrResize(window()->windowHandle());
    _drag = Drag::none;
    event->accept();
}

void TitleBarDragArea::mouseDoubleClickEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(event);
    _drag = Drag::none;
    WindowControlButtons::toggleMaximized(window());
    event->accept();
}
