/*
 * Sizes and paints a text button from its own caption, font and colour.
 */
#include "kit/text_link.h"

#include <QPainter>

#include "kit/ink_overlay.h"
#include "kit/theme.h"

TextLink::TextLink(const QString &text, const QColor &color, int pixelSize, QWidget *parent)
    : FocusableButton(parent)
    , _color(color) {
    setText(text);
    setFont(Theme::font(pixelSize));
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    // Fixed in both directions, the button stays at its sizeHint() in a layout.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize TextLink::sizeHint() const {
    const QSize text = fontMetrics().size(Qt::TextSingleLine, this->text());
    // A caption of 60 by 16 gives 76 by 32.
    return text + QSize(2 * paddingX, 2 * paddingY);
}

void TextLink::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // The ink goes first so that the caption stays on top.
    InkOverlay::paint(painter, rect(), *this);
    painter.setPen(_color);
    painter.drawText(rect(), Qt::AlignCenter, text());
    if (showsFocusMark())
        paintFocusMark(painter, rect());
}
