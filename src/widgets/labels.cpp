/*
 * Makes and restyles plain text labels; centred() returns a label without a parent, so the caller
 * must place it in a layout or delete it.
 */
#include "widgets/labels.h"

#include <QLabel>

namespace Labels {

QLabel *centred(const QString &text, const QFont &font, const QColor &color) {
    auto *label = new QLabel(text);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    setTextColor(label, color);
    return label;
}

void setTextColor(QWidget *widget, const QColor &color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

// Changes its own copy, so the caller's font keeps its spacing.
QFont spaced(QFont font, qreal spacing) {
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}

} // namespace Labels
