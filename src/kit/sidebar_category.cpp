/*
 * Sets up a wrapping caption wholly in its constructor and leaves measuring and drawing to
 * PlainLabel.
 */
#include "kit/sidebar_category.h"

#include "kit/theme.h"

SidebarCategory::SidebarCategory(const QString &title, QWidget *parent)
    : PlainLabel(title, parent) {
    QFont font = Theme::font(9, Theme::Weight::bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    setFont(font);
    // Only the text colour is replaced in the inherited palette.
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Theme::withOpacity(Theme::darkGreen, 0.5));
    setPalette(palette);
    setContentsMargins(20, 20, 0, 5);
    setWordWrap(true);
    setTextInteractionFlags(Qt::NoTextInteraction);
}
