#include "kit/title_bar_drag_area.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWindow>

#include "kit/window_control_buttons.h"

TitleBarDragArea::TitleBarDragArea(QWidget *parent)
    : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAccessibleName(QStringLiteral("Заголовок окна"));
}

void TitleBarDragArea::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    _drag = Drag::handOver;
    _pressGlobal = event->globalPosition().toPoint();
    _windowAtPress = window()->pos();
    // Once the input already received has been delivered: a quick click's release may be among
    // it, and a window manager asked to move the window after the button came up keeps the
    // pointer until the next click, which it then swallows.
    QMetaObject::invokeMethod(this, &TitleBarDragArea::_handOver, Qt::QueuedConnection);
    event->accept();
}

void TitleBarDragArea::_handOver() {
    if (_drag != Drag::handOver)
        return;
    // The window manager moves the window from the pointer's position at the press, and owns
    // the pointer until the button is released.
    QWindow *handle = window()->windowHandle();
    if (handle && handle->startSystemMove()) {
        _drag = Drag::none;
        return;
    }
    // Wayland lets no client place its own window: there the compositor moves it or nothing.
    const bool placesItself = !QGuiApplication::platformName().startsWith(u"wayland");
    _drag = placesItself ? Drag::pending : Drag::none;
}

void TitleBarDragArea::mouseMoveEvent(QMouseEvent *event) {
    const QPoint global = event->globalPosition().toPoint();
    if (_drag == Drag::pending &&
        (global - _pressGlobal).manhattanLength() >= QApplication::startDragDistance())
        _drag = Drag::manual;
    if (_drag == Drag::manual)
        window()->move(_windowAtPress + (global - _pressGlobal));
    event->accept();
}

void TitleBarDragArea::mouseReleaseEvent(QMouseEvent *event) {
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
