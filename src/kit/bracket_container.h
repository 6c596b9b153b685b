#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <limits>

// The framed panel of the terminal look: a 90% black panel (margin 2, padding 40 around the
// child) with L-shaped 25x25 corner marks, 2 px strokes in `color`, at the four corners of the
// frame instead of a border.
//
// The frame is `width` wide (BracketContainer::infinity: as wide as the space offered) and as
// tall as the panel. The panel is as wide as the child needs plus 84, at most the frame: a child
// that expands horizontally (size policy or layout) fills the frame, a narrower one leaves the
// right-hand marks standing alone at the frame's edge. The child's height follows its
// heightForWidth() when it has one.
class BracketContainer : public QWidget {
    Q_OBJECT
public:
    static constexpr double infinity = std::numeric_limits<double>::infinity();
    static constexpr int markSize = 25;
    static constexpr int strokeWidth = 2;
    static constexpr int margin = 2;
    static constexpr int padding = 40;
    static constexpr int inset = margin + padding;

    // Takes ownership of `child` (which may be null: an empty panel).
    BracketContainer(QWidget *child, double width, const QColor &color, QWidget *parent = nullptr);

    QWidget *child() const { return _child; }
    QColor color() const { return _color; }
    // Recolours the four marks only; the fill stays.
    void setColor(const QColor &color);

    // The panel (margin included) for a frame of the given width.
    QRect panelRect(int frameWidth) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool _fixedWidth() const { return _width != infinity; }
    QSize _contentSize(int frameWidth) const;
    int _naturalWidth() const;
    void _placeChild();

    QPointer<QWidget> _child;
    const double _width;
    QColor _color;
};
