#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// An indeterminate progress indicator in one colour, shown in place of a button while the
// request that the button started is under way. It animates only while it is visible.
class BusyIndicator : public QWidget {
    Q_OBJECT
public:
    enum class Shape {
        bar,    // a thin bar as wide as offered, 4 high, a segment sweeping across its track
        circle, // a 36x36 ring with a rotating arc
    };

    BusyIndicator(Shape shape, const QColor &color, QWidget *parent = nullptr);

    Shape shape() const { return _shape; }
    QColor color() const { return _color; }
    void setColor(const QColor &color);
    bool isAnimating() const;

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void _paintBar(QPainter &painter, double phase) const;
    void _paintCircle(QPainter &painter, double phase) const;

    const Shape _shape;
    QColor _color;
    QVariantAnimation *_cycle;
};
