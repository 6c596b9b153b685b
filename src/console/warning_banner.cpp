#include "console/warning_banner.h"

#include <algorithm>

#include <QImage>
#include <QPaintEvent>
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

// The smallest rectangle around the pixels of `picture` within `area` that are not fully
// transparent, both in logical pixels.
QRect inkBounds(const QPixmap &picture, const QRect &area) {
    const qreal ratio = picture.devicePixelRatio();
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRect scanned =
        QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio).toAlignedRect() &
        image.rect();
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = scanned.top(); y <= scanned.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = scanned.left(); x <= scanned.right(); ++x) {
            if (qAlpha(line[x]) == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = y;
        }
    }
    if (bottom < 0)
        return {};
    return QRectF(QPointF(left, top) / ratio, QPointF(right + 1, bottom + 1) / ratio)
        .toAlignedRect();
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
    _ink = QRegion(); // until the face is made for the new size
    WidthFollowing::afterResize(this);
}

QRect WarningBanner::_placeInWindow() const {
    return QRect(mapTo(window(), QPoint()), size());
}

// Near the ends of the ease-in-out curve several steps in a row land on the same 8-bit opacity;
// repainting for them would change no pixel. Nor would repainting where the banner puts no ink,
// as long as what lies there is still the backdrop it painted: a banner that has moved in its
// window (its own move, or a scroll of what holds it) may have had its old pixels carried along,
// backdrop and all, and repaints in full. A new scale repaints the whole window anyway, so a step
// need not ask a widget this deep in the window for its scale.
void WarningBanner::_onPulse(double opacity) {
    _opacity = opacity;
    const int alpha = qRound(opacity * 255);
    if (alpha == _paintedAlpha)
        return;
    _paintedAlpha = alpha;
    if (!_ink.isEmpty() && _backdropArea == _placeInWindow())
        update(_ink);
    else
        update();
}

// The banner looks the same at every step of the pulse but for its opacity: it is drawn once per
// size and the picture is laid down at the current opacity over the backdrop. Laying out and
// drawing the text and stroking the frame at every step cost three times what the picture does,
// and letting every ancestor repaint beneath it at every step about as much again. Each
// rectangle of the repainted region is laid down on its own: within a rectangular clip the
// painter copies and blends the pictures directly, where a clip of many rectangles would send
// every row through its general path.
void WarningBanner::paintEvent(QPaintEvent *event) {
    const qreal ratio = devicePixelRatioF();
    const QRect place = _placeInWindow();
    const bool faceCurrent = _face.size() == size() * ratio && _face.devicePixelRatio() == ratio;
    const bool backdropCurrent = _backdropArea == place && _backdrop.devicePixelRatio() == ratio;
    if (!faceCurrent)
        _renderFace(ratio);
    if (!backdropCurrent)
        _renderBackdrop(place, ratio);
    // Outside this paint the banner may still show pictures made for another size or place.
    if (!(faceCurrent && backdropCurrent) && !(QRegion(rect()) - event->region()).isEmpty())
        update();
    QPainter painter(this);
    for (const QRect &part : event->region()) {
        painter.setClipRect(part);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setOpacity(1);
        painter.drawPixmap(0, 0, _backdrop);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setOpacity(_opacity);
        painter.drawPixmap(0, 0, _face);
    }
}

// The ink is the frame, taken a pixel wider for a scale that rounds it up, and the text's bounds.
void WarningBanner::_renderFace(qreal ratio) {
    _face = transparentPixmap(size(), ratio);
    QPainter facePainter(&_face);
    _paintFace(facePainter);
    facePainter.end();
    const int frame = borderWidth + 1;
    const QRect inside = rect().adjusted(frame, frame, -frame, -frame);
    _ink = QRegion(rect()).subtracted(inside) + inkBounds(_face, inside);
}

// Each ancestor from the window down paints its own part beneath the banner, without its
// children, as it does when the window is painted.
void WarningBanner::_renderBackdrop(const QRect &place, qreal ratio) {
    _backdropArea = place;
    _backdrop = transparentPixmap(size(), ratio);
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
