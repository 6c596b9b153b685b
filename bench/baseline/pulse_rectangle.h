#pragma once

#include <QWidget>

class QVariantAnimation;

// A plain alarm-red rectangle whose opacity runs from 20% to full and back, one second each way
// on the standard ease-in-out curve, repainting only itself.
class PulseRectangle : public QWidget {
public:
    explicit PulseRectangle(QSize size, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVariantAnimation *_pulse;
    double _opacity = 0.2;
};
