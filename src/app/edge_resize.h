#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>

class QWidget;
class QMouseEvent;

// Resizing the frameless window by its edges and corners. Along a thin band inside the window's
// edges the pointer takes the matching resize shape, and a press there hands the resize to the
// window manager (so that snapping and Wayland work); where the platform refuses, the window
// follows the pointer by hand until release, except on Wayland, where only the compositor may. The
// window's minimum size holds either way, and a maximised window has no band. The title bar's
// window buttons win over the band where they reach into it. Input in the band never reaches the
// screen beneath.
class EdgeResize : public QObject {
    Q_OBJECT
public:
    static constexpr int band = 5;

    // Watches the window's native window; call once the window has one (after show()).
    explicit EdgeResize(QWidget *window);
    ~EdgeResize() override;

    // The edges whose band holds the point, in window coordinates.
    Qt::Edges edgesAt(QPoint point) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool _pointerMoved(const QMouseEvent *event);
    bool _pressed(const QMouseEvent *event);
    void _showShape(Qt::Edges edges);

    QWidget *_window;
    Qt::Edges _shownEdges;
    // A resize handed to the window manager, whose release has not reached the window yet.
    bool _systemResize = false;
    // A resize done by hand: the edges held, where the press was, the geometry then.
    Qt::Edges _manualEdges;
    QPoint _pressGlobal;
    QRect _geometryAtPress;
};
