/*
 * Builds parentless centred labels, which the caller must place under a parent, and recolours or
 * respaces existing widgets and fonts.
 */
#include "kit/labels.h"

#include "kit/plain_label.h"

namespace Labels {

PlainLabel *centred(const QString &text, const QFont &font, const QColor &color) {
    auto *label = new PlainLabel(text);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    setTextColor(label, color);
    return label;
}

void setTextColor(QWidget *widget, const QColor &color) {
    // Changing a copy of the widget's own palette keeps its other colours as they are.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

QFont spaced(QFont font, qreal spacing) {
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}

} // namespace Labels
