/*
 * Measures wrapping labels by their unwrapped text and builds labels, icons, columns and dividers
 * with the console's settings. Both the text and icon builders colour their label through
 * setColor().
 */
#include "kit/terminal_text.h"

#include <QPainter>
#include <QVBoxLayout>

#include "kit/icons.h"
#include "kit/theme.h"

QSize TerminalLabel::ordinarySizeHint() const {
    if (textFormat() != Qt::PlainText || !wordWrap())
        return QLabel::sizeHint();
    const QMargins margins = contentsMargins();
    // An empty rectangle without a wrap flag measures the text unwrapped. Text 100 wide with
    // margins of 20 and 0 asks for 121, one pixel to spare.
    const int width = fontMetrics().boundingRect(QRect(), Qt::AlignLeft, text()).width() +
                      margins.left() + margins.right() + 2 * margin() + 1;
    // Asking for the height at this same width keeps both halves of the hint consistent.
    return QSize(width, heightForWidth(width));
}

namespace TerminalText {

TerminalLabel *label(const QString &text, const QColor &color, Type type, QWidget *parent) {
    auto *label = new TerminalLabel(text, parent);
    QFont font = Theme::font(type.pixelSize, type.weight);
    if (type.letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, type.letterSpacing);
    label->setFont(font);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    setColor(label, color);
    return label;
}

QLabel *icon(char32_t glyph, int pixelSize, const QColor &color, QWidget *parent,
             Icons::Style style) {
    auto *label = new PlainLabel(Icons::text(glyph), parent);
    label->setFont(Icons::font(pixelSize, style));
    label->setAlignment(Qt::AlignCenter);
    // The label is a square of the glyph's pixel size, so layouts neither stretch nor squeeze it.
    label->setFixedSize(pixelSize, pixelSize);
    setColor(label, color);
    return label;
}

void setColor(QLabel *label, const QColor &color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

QVBoxLayout *column(QWidget *widget) {
    // Constructing the layout with the widget installs it there, so the widget must not have one
    // yet.
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace TerminalText

DividerLine::DividerLine(const QColor &color, QWidget *parent)
    : QWidget(parent)
    , _color(color) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DividerLine::paintEvent(QPaintEvent *) {
    QPainter(this).fillRect(rect(), _color);
}
