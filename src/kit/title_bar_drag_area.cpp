#include "kit/title_bar_drag_area.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWindow>

#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

#include "kit/window_control_buttons.h"

namespace {

// Asks the X11 window manager to end a move it was asked for, as Qt does when it sees the
// release; elsewhere nothing.
void cancelX11SystemMove(QWindow *handle) {
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !handle)
        return;
    xcb_connection_t *connection = x11->connection();
    static constexpr char name[] = "_NET_WM_MOVERESIZE";
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> moveResize(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, true, sizeof name - 1, name),
                              nullptr),
        &std::free);
    if (!moveResize || moveResize->atom == XCB_ATOM_NONE)
        return;
    constexpr uint32_t moveResizeCancel = 11;
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(handle->winId());
    message.type = moveResize->atom;
    message.data.data32[2] = moveResizeCancel;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_send_event(connection, false, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(connection);
}

} // namespace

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
    _windowAtPress = window()->pos();
    // Handed over at the press, the window manager moves the window from the press's position,
    // and owns the pointer until the button is released.
    QWindow *handle = window()->windowHandle();
    if (handle && handle->startSystemMove()) {
        _drag = Drag::system;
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
    // Qt ends the window manager's move when the release reaches it during the move, but takes a
    // release that came in with the press, or just after it, for an ordinary one: the window
    // manager would then hold the pointer, the button already up, and swallow the next click.
    if (_drag == Drag::system)
        cancelX11SystemMove(window()->windowHandle());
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
