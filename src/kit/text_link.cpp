#include "kit/text_link.h"

#include <QKeyEvent>
#include <QPainter>

#include "kit/ink_overlay.h"
#include "kit/theme.h"

TextLink::TextLink(const QString &text, const QColor &color, int pixelSize, QWidget *parent)
    : QAbstractButton(parent)
    , _color(color) {
    setText(text);
    setFont(Theme::font(pixelSize));
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize TextLink::sizeHint() const {
    const QSize text = fontMetrics().size(Qt::TextSingleLine, this->text());
    return text + QSize(2 * paddingX, 2 * paddingY);
}

void TextLink::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void TextLink::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    InkOverlay::paint(painter, rect(), *this);
    painter.setPen(_color);
    painter.drawText(rect(), Qt::AlignCenter, text());
}
