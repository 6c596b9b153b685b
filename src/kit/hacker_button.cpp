/*
 * Sizes and paints an outlined text button whose height depends on its width. The constructor
 * turns the optional width into a size policy, and the size hints then follow the same three
 * cases: fixed, expanding or as wide as the caption. Caption measuring and painting both go
 * through WrappedText with the same font and padding, so the reserved height matches the lines
 * drawn.
 */
#include "kit/hacker_button.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

#include "kit/device_pixels.h"
#include "kit/ink_overlay.h"
#include "kit/theme.h"
#include "kit/width_following.h"
#include "kit/wrapped_text.h"

HackerButton::HackerButton(const QString &text, const QColor &color, std::optional<double> width,
                           QWidget *parent)
    : FocusableButton(parent)
    , _color(color)
    , _width(width) {
    setText(text);
    setFont(captionFont());
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    const bool expands = _width && std::isinf(*_width);
    // Without a width the button may still be narrowed by a tight column; its caption then wraps.
    QSizePolicy policy(expands  ? QSizePolicy::Expanding
                       : _width ? QSizePolicy::Fixed
                                : QSizePolicy::Maximum,
                       QSizePolicy::Fixed);
    // Layouts consult heightForWidth() only when the policy carries this flag.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    if (_width && !expands)
        setFixedWidth(int(std::lround(*_width)));
}

QFont HackerButton::captionFont() {
    QFont font = Theme::font(14, Theme::Weight::bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    return font;
}

void HackerButton::setColor(const QColor &color) {
    _color = color;
    update();
}

int HackerButton::_naturalWidth() const {
    // Rounded up so that a fraction of a pixel can't force a wrap: a caption 100.3 wide gives 101
    // + 40 = 141.
    return int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))) + 2 * paddingX;
}

int HackerButton::heightForWidth(int width) const {
    return WrappedText::height(font(), text(), width - 2 * paddingX) + 2 * paddingY;
}

QSize HackerButton::sizeHint() const {
    // An infinite width counts as no width here, since it can't be rounded to an int; the size
    // policy does the expanding.
    if (_width && !std::isinf(*_width)) {
        const int width = int(std::lround(*_width));
        return QSize(width, heightForWidth(width));
    }
    return WidthFollowing::hint(this, _naturalWidth());
}

QSize HackerButton::minimumSizeHint() const {
    if (_width && !std::isinf(*_width))
        return sizeHint();
    // The longest single word sets the minimum, so a tight column can wrap the caption between
    // words without having to split one.
    int widestWord = 0;
    for (const QString &word : text().split(u' ', Qt::SkipEmptyParts))
        widestWord = std::max(widestWord, fontMetrics().horizontalAdvance(word));
    return WidthFollowing::minimum(this, widestWord + 2 * paddingX, _naturalWidth());
}

void HackerButton::resizeEvent(QResizeEvent *event) {
    FocusableButton::resizeEvent(event);
    WidthFollowing::afterResize(this);
}

void HackerButton::changeEvent(QEvent *event) {
    // Both the natural width and the wrapped height come from the font, so the layout has to ask
    // again.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    FocusableButton::changeEvent(event);
}

void HackerButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // The wash goes down first so that the border and caption keep their full colour on top of it.
    InkOverlay::paint(painter, rect(), *this);
    const QRect r = rect();
    DevicePixels(painter).fillFrame(painter, r, 1, _color);
    painter.setPen(_color);
    WrappedText::paint(painter, r.adjusted(paddingX, paddingY, -paddingX, -paddingY), font(),
                       text(), Qt::AlignHCenter);
    if (showsFocusMark())
        paintFocusMark(
            painter, r.adjusted(focusMarkInset, focusMarkInset, -focusMarkInset, -focusMarkInset));
}
