#pragma once

#include <QColor>

#include "kit/icons.h"
#include "kit/plain_label.h"
#include "kit/theme.h"

class QVBoxLayout;

// A word-wrapping label that asks for the width of its text on one line and wraps only when it
// is given less (QLabel's own hint wraps short texts early to look balanced).
class TerminalLabel : public PlainLabel {
    Q_OBJECT
public:
    using PlainLabel::PlainLabel;

protected:
    QSize ordinarySizeHint() const override;
};

// Building blocks of the console's views: texts in the terminal type, icon glyphs, and thin
// divider lines.
namespace TerminalText {

// The terminal type of a label: "Courier" at a pixel size, with letter spacing in pixels.
struct Type {
    int pixelSize = 14;
    Theme::Weight weight = Theme::Weight::regular;
    qreal letterSpacing = 0;
};

TerminalLabel *label(const QString &text, const QColor &color, Type type,
                     QWidget *parent = nullptr);

// One glyph of an embedded icon font, at a pixel size.
QLabel *icon(char32_t glyph, int pixelSize, const QColor &color, QWidget *parent = nullptr,
             Icons::Style style = Icons::Style::filled);

// Recolours a label's text; colours with alpha draw translucent.
void setColor(QLabel *label, const QColor &color);

// A column layout for the widget without margins or spacing: the views set every gap themselves.
QVBoxLayout *column(QWidget *widget);

} // namespace TerminalText

// A horizontal line 1 high across the width it is offered.
class DividerLine : public QWidget {
    Q_OBJECT
public:
    explicit DividerLine(const QColor &color, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const QColor _color;
};
