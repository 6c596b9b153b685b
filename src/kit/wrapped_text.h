#pragma once

#include <QFont>
#include <QString>

class QPainter;
class QRectF;

// Text that wraps at word boundaries, and inside a word only when the word alone is too long, so
// that it never runs past the width it is given.
namespace WrappedText {

// The height of the text laid out in lines at most `width` wide.
int height(const QFont &font, const QString &text, qreal width);

// Draws the text in `area`, lines aligned by `horizontal` (Qt::AlignLeft, AlignHCenter ...),
// the block centred vertically.
void paint(QPainter &painter, const QRectF &area, const QFont &font, const QString &text,
           Qt::Alignment horizontal);

} // namespace WrappedText
