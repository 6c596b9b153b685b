#include "console/warning_banner.h"

#include <QPainter>
#include <QVariantAnimation>

#include "kit/device_pixels.h"
#include "kit/run_while_shown.h"
#include "kit/theme.h"
#include "kit/width_following.h"
#include "kit/wrapped_text.h"

namespace {

constexpr int halfPulseMs = 1000;

// The standard ease-in-out curve, run up in the first half of the loop and down in the second.
qreal upAndBack(qreal progress) {
    static const QEasingCurve easeInOut = [] {
        QEasingCurve curve(QEasingCurve::BezierSpline);
        curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
        return curve;
    }();
    const qreal there = progress < 0.5 ? 2 * progress : 2 * (1 - progress);
    return easeInOut.valueForProgress(there);
}

QPixmap transparentPixmap(QSize size, qreal ratio) {
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

} // namespace

WarningBanner::WarningBanner(const QString &text, QWidget *parent)
    : QWidget(parent)
    , _text(text)
    , _pulse(new QVariantAnimation(this)) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    QEasingCurve curve;
    curve.setCustomType(upAndBack);
    _pulse->setEasingCurve(curve);
    _pulse->setStartValue(lowestOpacity);
    _pulse->setEndValue(1.0);
    _pulse->setDuration(2 * halfPulseMs);
    _pulse->setLoopCount(-1);
    connect(_pulse, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { _onPulse(value.toDouble()); });
    runWhileShown(_pulse, this);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QFont WarningBanner::_font() {
    QFont font = Theme::font(14, Theme::Weight::bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    return font;
}

int WarningBanner::heightForWidth(int width) const {
    const int inset = borderWidth + paddingX;
    return WrappedText::height(_font(), _text, std::max(1, width - 2 * inset)) +
           2 * (borderWidth + paddingY);
}

QSize WarningBanner::sizeHint() const {
    const int natural =
        QFontMetrics(_font()).horizontalAdvance(_text) + 2 * (borderWidth + paddingX);
    return WidthFollowing::hint(this, natural);
}

QSize WarningBanner::minimumSizeHint() const {
    const int narrowest =
        2 * (borderWidth + paddingX) + QFontMetrics(_font()).averageCharWidth() * 10;
    return WidthFollowing::minimum(this, narrowest, sizeHint().width());
}

void WarningBanner::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    WidthFollowing::afterResize(this);
}

// Near the ends of the ease-in-out curve several steps in a row land on the same 8-bit opacity;
// repainting for them would change no pixel.
void WarningBanner::_onPulse(double opacity) {
    _opacity = opacity;
    const int alpha = qRound(opacity * 255);
    if (alpha == _paintedAlpha)
        return;
    _paintedAlpha = alpha;
    update();
}

// The banner looks the same at every step of the pulse but for its opacity: it is drawn once per
// size and the picture is laid down at the current opacity over the backdrop. Laying out and
// drawing the text and stroking the frame at every step cost three times what the picture does,
// and letting every ancestor repaint beneath it at every step about as much again.
void WarningBanner::paintEvent(QPaintEvent *) {
    const qreal ratio = devicePixelRatioF();
    if (_face.size() != size() * ratio || _face.devicePixelRatio() != ratio) {
        _face = transparentPixmap(size(), ratio);
        QPainter facePainter(&_face);
        _paintFace(facePainter);
    }
    if (_backdropArea != QRect(mapTo(window(), QPoint()), size()) ||
        _backdrop.devicePixelRatio() != ratio)
        _renderBackdrop();
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawPixmap(0, 0, _backdrop);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(_opacity);
    painter.drawPixmap(0, 0, _face);
}

// Each ancestor from the window down paints its own part beneath the banner, without its
// children, as it does when the window is painted.
void WarningBanner::_renderBackdrop() {
    _backdropArea = QRect(mapTo(window(), QPoint()), size());
    _backdrop = transparentPixmap(size(), devicePixelRatioF());
    QList<QWidget *> ancestors;
    for (QWidget *ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        ancestors.prepend(ancestor);
        if (ancestor->isWindow())
            break;
    }
    QPainter painter(&_backdrop);
    for (QWidget *ancestor : std::as_const(ancestors))
        ancestor->render(&painter, QPoint(), QRegion(QRect(mapTo(ancestor, QPoint()), size())),
                         QWidget::RenderFlags());
}

void WarningBanner::_paintFace(QPainter &painter) const {
    DevicePixels(painter).fillFrame(painter, rect(), borderWidth,
                                    Theme::withOpacity(Theme::alarmRed, 0.8));
    painter.setPen(Theme::alarmRed);
    const QRectF content =
        QRectF(rect()).adjusted(borderWidth + paddingX, borderWidth + paddingY,
                                -(borderWidth + paddingX), -(borderWidth + paddingY));
    WrappedText::paint(painter, content, _font(), _text, Qt::AlignHCenter);
}
