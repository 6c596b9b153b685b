#pragma once

#include <QPointer>
#include <QWidget>

#include <chrono>

class QVariantAnimation;

// Holds one child as wide as itself and as tall as the child needs, and follows every change of
// that height linearly over `duration` instead of jumping. While the two heights differ the
// child stays centred and is clipped to the box. Until it is shown, the height is taken at once.
class AnimatedHeight : public QWidget {
    Q_OBJECT
public:
    AnimatedHeight(QWidget *child, std::chrono::milliseconds duration, QWidget *parent = nullptr);

    QWidget *child() const { return _child; }
    // The height the box is heading for: the child's for the current width.
    int targetHeight() const;
    bool isAnimating() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void _follow();
    void _setBoxHeight(int height);
    void _placeChild();

    QPointer<QWidget> _child;
    QVariantAnimation *_animation;
};
