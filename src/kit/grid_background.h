#pragma once

#include <QWidget>

class QPainter;

// The faint terminal-green square grid (pitch 30, lines 1 wide) that screens lay at the bottom of
// their stack. It paints behind its own children, so a screen either puts its content inside it
// (pass `child`, or give it a layout) or stacks other widgets above it. It takes no input.
class GridBackground : public QWidget {
    Q_OBJECT
public:
    static constexpr int pitch = 30;

    // `opacity` (0 to 1) is the alpha of the line colour. A given `child` fills the whole area.
    explicit GridBackground(double opacity, QWidget *child = nullptr, QWidget *parent = nullptr);

    double opacity() const { return _opacity; }

    // Paints the grid of an area of `size` from the painter's origin: vertical lines at
    // x = 0, 30, ... while x < width, then horizontal ones at y = 0, 30, ... while y < height.
    // Given an `exposed` part, only the lines across it are drawn, and only over it.
    static void paintGrid(QPainter &painter, QSizeF size, double opacity,
                          const QRectF &exposed = QRectF());

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const double _opacity;
};
