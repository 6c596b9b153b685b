#pragma once

#include <QPoint>
#include <QWidget>

// The part of the title bar that moves the window. A press followed by a move beyond the drag
// distance hands the move to the window manager; where the platform refuses, the window follows
// the pointer by hand until release, except on Wayland, where only the compositor may move it. A
// double click toggles the maximised state.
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
    enum class Drag { none, pending, manual };
    Drag _drag = Drag::none;
    QPoint _pressGlobal;
    QPoint _windowAtPress;
};
