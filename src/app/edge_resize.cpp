#include "app/edge_resize.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include "kit/window_control_buttons.h"
#include "kit/window_system.h"

namespace {

Qt::CursorShape shapeFor(Qt::Edges edges) {
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        // Top-left and bottom-right share the diagonal that falls to the right; the other two
        // corners take the rising one.
        const bool falling =
            edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge);
        return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    return horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

bool isWindowButton(const QWidget *widget) {
    for (; widget; widget = widget->parentWidget())
        if (qobject_cast<const WindowControlButton *>(widget))
            return true;
    return false;
}

} // namespace

EdgeResize::EdgeResize(QWidget *window)
    : QObject(window)
    , _window(window) {
    // The native window must already exist here, so the widget has to be created or shown first.
    window->windowHandle()->installEventFilter(this);
}

EdgeResize::~EdgeResize() {
    // The override cursor is application-wide and would outlast this object if it were not taken
    // back.
    _showShape({});
}

Qt::Edges EdgeResize::edgesAt(QPoint point) const {
    if (_window->isMaximized() || _window->isFullScreen())
        return {};
    Qt::Edges edges;
    if (point.x() < band)
        edges |= Qt::LeftEdge;
    if (point.x() >= _window->width() - band)
        edges |= Qt::RightEdge;
    if (point.y() < band)
        edges |= Qt::TopEdge;
    if (point.y() >= _window->height() - band)
        edges |= Qt::BottomEdge;
    // The title bar's buttons reach up to the top edge, and all of each stays clickable.
    if (edges && isWindowButton(_window->childAt(point)))
        return {};
    return edges;
}

bool EdgeResize::eventFilter(QObject *watched, QEvent *event) {
    if (watched != _window->windowHandle())
        return false;
    switch (event->type()) {
    case QEvent::MouseMove:
        return _pointerMoved(static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonPress:
        return _pressed(static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonRelease:
        if (_systemResize) {
            _systemResize = false;
            WindowSystem::current().endSystemMoveOrResize(_window->windowHandle());
            return true;
        }
        if (_manualEdges) {
            _manualEdges = {};
            return true;
        }
        return false;
    case QEvent::Leave:
        if (!_manualEdges)
            _showShape({});
        return false;
    default:
        return false;
    }
}

bool EdgeResize::_pointerMoved(const QMouseEvent *event) {
    if (_manualEdges) {
        // Measured in global coordinates, because the window's own origin moves when its left or
        // top edge is dragged. Applying the whole shift to the geometry at the press keeps
        // rounding and clamping from adding up.
        const QPoint shift = event->globalPosition().toPoint() - _pressGlobal;
        QRect geometry = _geometryAtPress;
        const QSize least = _window->minimumSize();
        // The dragged edge stops at the minimum size while the opposite one stays put. QRect's
        // right is left + width - 1, so with right at 499 and a minimum width of 300, left stops
        // at 200.
        if (_manualEdges & Qt::LeftEdge)
            geometry.setLeft(
                std::min(geometry.left() + shift.x(), geometry.right() - least.width() + 1));
        if (_manualEdges & Qt::RightEdge)
            geometry.setRight(
                std::max(geometry.right() + shift.x(), geometry.left() + least.width() - 1));
        if (_manualEdges & Qt::TopEdge)
            geometry.setTop(
                std::min(geometry.top() + shift.y(), geometry.bottom() - least.height() + 1));
        if (_manualEdges & Qt::BottomEdge)
            geometry.setBottom(
                std::max(geometry.bottom() + shift.y(), geometry.top() + least.height() - 1));
        _window->setGeometry(geometry);
        return true;
    }
    if (event->buttons() != Qt::NoButton)
        return false; // a press that began elsewhere keeps its target
    _showShape(edgesAt(event->position().toPoint()));
    return false;
}

bool EdgeResize::_pressed(const QMouseEvent *event) {
    // Whatever became of an earlier resize's release, it must not take this press's.
    _systemResize = false;
    const Qt::Edges edges = edgesAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !edges)
        return false;
    // A resize by the top or left edge places the window too.
    const bool placesItself = WindowSystem::current().placesOwnWindow();
    _systemResize = _window->windowHandle()->startSystemResize(edges);
    if (!_systemResize && placesItself) {
        _manualEdges = edges;
        _pressGlobal = event->globalPosition().toPoint();
        _geometryAtPress = _window->geometry();
    }
    return true;
}

void EdgeResize::_showShape(Qt::Edges edges) {
    // Override cursors form a stack. At most one entry is pushed here, exactly while the shown
    // edges are not empty, so the old one is popped before another is set.
    if (edges == _shownEdges)
        return;
    if (_shownEdges)
        QGuiApplication::restoreOverrideCursor();
    if (edges)
        QGuiApplication::setOverrideCursor(shapeFor(edges));
    _shownEdges = edges;
}
