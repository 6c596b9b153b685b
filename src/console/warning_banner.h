#pragma once

#include <QPixmap>
#include <QRect>
#include <QRegion>
#include <QWidget>

class QVariantAnimation;

// A centred warning in alarm red inside a 2 px frame, padded 20 by 15, that pulses between 20%
// and full opacity: one second up and one back along an ease-in-out curve, for as long as it is
// shown. A pulse step repaints the banner alone, and of it only where it puts ink (the frame and
// the text): it paints itself opaquely over a picture of what its ancestors paint beneath it,
// which is why it must sit on still ancestors (a background, a panel), not over siblings or
// anything that changes while it is in the same place.
class WarningBanner : public QWidget {
    Q_OBJECT
public:
    static constexpr double lowestOpacity = 0.2;
    static constexpr int borderWidth = 2;
    static constexpr int paddingX = 20;
    static constexpr int paddingY = 15;

    explicit WarningBanner(const QString &text, QWidget *parent = nullptr);

    QString text() const { return _text; }
    double opacity() const { return _opacity; }
    // One loop is two seconds: up to full opacity in the first, back in the second.
    QVariantAnimation *pulse() const { return _pulse; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    static QFont _font();
    void _paintFace(QPainter &painter) const;
    QRect _placeInWindow() const;
    void _renderFace(qreal ratio);
    void _renderBackdrop(const QRect &place, qreal ratio);
    void _onPulse(double opacity);

    const QString _text;
    QVariantAnimation *_pulse = nullptr;
    double _opacity = lowestOpacity;
    int _paintedAlpha = -1;
    QPixmap _face;       // the banner at full opacity, for the current size
    QRegion _ink;        // where _face is not transparent, or near it; empty until it is made
    QPixmap _backdrop;   // what the ancestors paint beneath the banner, from _backdropArea
    QRect _backdropArea; // the banner's place in its window when the backdrop was rendered
};
