#pragma once

#include <QPoint>
#include <QWidget>

// The part of the title bar that moves the window. A press hands the move to the window manager
// straight away, so that the window follows the pointer from the press; a release that reaches
// the client instead ends the move, so a click stays a click. Where the platform refuses, the
// window follows the pointer by hand once it has moved beyond the drag distance, except on
// Wayland, where only the compositor may move it. A double click toggles the maximised state.
class TitleBarDragArea : public QWidget {
    Q_OBJECT
public:
    explicit TitleBarDragArea(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    enum class Drag { none, system, pending, manual };
    Drag _drag = Drag::none;
    QPoint _pressGlobal;
    QPoint _windowAtPress;
};
