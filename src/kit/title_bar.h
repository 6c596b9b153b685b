#pragma once

#include <QPoint>
#include <QWidget>

class WindowControlButtons;

// The drawn window title bar: a 35-high strip across the top of a full-window screen, with no
// background and no caption, holding the drag area and then the window control buttons.
// Pressing and dragging the drag area moves the window; double-clicking it maximises the window,
// or restores it when it is maximised.
class TitleBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 35;

    explicit TitleBar(QWidget *parent = nullptr);

    // Lays a new title bar over the screen's top edge as its topmost layer and keeps it there,
    // full width, as the screen resizes and gains children.
    static TitleBar *attachTo(QWidget *screen);

    QWidget *dragArea() const { return _dragArea; }
    WindowControlButtons *windowButtons() const { return _buttons; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *_dragArea = nullptr;
    WindowControlButtons *_buttons = nullptr;
};
