#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// An indeterminate progress indicator: an arc that turns and breathes in one colour, 36 by 36
// with a 4 wide stroke. It runs only while it is shown.
class BusySpinner : public QWidget {
    Q_OBJECT
public:
    static constexpr int diameter = 36;
    static constexpr int strokeWidth = 4;

    explicit BusySpinner(const QColor &color, QWidget *parent = nullptr);

    QVariantAnimation *animation() const { return _turn; }

    QSize sizeHint() const override { return QSize(diameter, diameter); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const QColor _color;
    QVariantAnimation *_turn = nullptr;
};
