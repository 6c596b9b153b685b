/*
 * Decides whether QLabel can handle a plain text at a given width or whether the text must be laid
 * out here. heightForWidth(), sizeHint() and paintEvent() ask _isOrdinaryAt(); on a no they run
 * _shapeAt() over _shownText(), so the measured height and the drawn lines follow the same rules.
 * The answer is kept in one mutable entry, keyed by text, font, width, wrapping and line limit. A
 * label switched to another text format bypasses all of this.
 */
#include "kit/plain_label.h"

#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// No ordinary text is longer. A longer one is laid out only this far: its allowed lines end
// well before.
constexpr qsizetype longestOrdinaryText = 4096;
// A word wider than this many average characters no longer sets a wrapping label's minimum width.
constexpr int widestOrdinaryWord = 30;

// The number of lines of `text` at `width`, counted up to `limit` (0: all of them).
int lineCount(const QString &text, const QFont &font, int width, QTextOption::WrapMode mode,
              int limit) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(mode);
    layout.setTextOption(option);
    layout.beginLayout();
    int count = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(0, width));
        // The count is at least 1 here, so a limit of 0 never matches and every line is counted.
        if (++count == limit)
            break;
    }
    layout.endLayout();
    return count;
}

} // namespace

struct PlainLabel::Shape {
    qreal height = 0;
    // The last line stands for the rest of the text, elided.
    bool isCut = false;
};

PlainLabel::PlainLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
}

void PlainLabel::setMaximumLines(int lines) {
    // A negative limit becomes 0, no limit. The cached answer needs no reset, because the limit is
    // part of its key.
    _maximumLines = std::max(0, lines);
    updateGeometry();
    update();
}

bool PlainLabel::_isOverlong() const {
    // Without a line limit every line has to be shown, so then even a very long text is kept
    // whole.
    return _maximumLines > 0 && text().size() > longestOrdinaryText;
}

QString PlainLabel::_shownText() const {
    QString shown = text();
    if (_isOverlong()) {
        qsizetype end = longestOrdinaryText;
        // Cutting between the halves of a surrogate pair would leave a lone high half, so the cut
        // moves back from 4096 to 4095.
        if (shown.at(end - 1).isHighSurrogate())
            --end;
        shown.truncate(end);
    }
    // As QLabel does: a line feed starts a new line.
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return shown;
}

QSize PlainLabel::_extra() const {
    // Contents margins of 20 left and 0 right with a margin() of 3 make 26 of extra width, since
    // margin() counts on both sides.
    const QMargins margins = contentsMargins();
    return QSize(margins.left() + margins.right(), margins.top() + margins.bottom()) +
           QSize(2 * margin(), 2 * margin());
}

int PlainLabel::_contentWidth(int width) const {
    // This can turn negative in a very narrow label; both layout loops clamp it before use.
    return width - _extra().width();
}

int PlainLabel::_oneLineWidth() const {
    // Flag 0 keeps line breaks in effect, so this is the width of the widest line, not of all
    // lines joined.
    return fontMetrics().size(0, _shownText()).width();
}

bool PlainLabel::_isOrdinaryAt(int contentWidth) const {
    Ordinariness &last = _lastOrdinariness;
    // Comparing the inputs on each call spares setText() and setFont() from having to clear the
    // entry. The text is compared last, after the cheaper tests.
    if (last.contentWidth != contentWidth || last.wordWrap != wordWrap() ||
        last.maximumLines != _maximumLines || last.font != font() || last.text != text())
        last = {text(),     font(),        contentWidth,
                wordWrap(), _maximumLines, _computeIsOrdinaryAt(contentWidth)};
    return last.isOrdinary;
}

bool PlainLabel::_computeIsOrdinaryAt(int contentWidth) const {
    if (_isOverlong())
        return false;
    const QString shown = _shownText();
    if (!wordWrap()) {
        const int lines = int(shown.count(QChar::LineSeparator)) + 1;
        // Without wrapping, only line breaks make lines: three of them under a limit of 2 are too
        // many, and one line wider than the room is enough to refuse.
        return (_maximumLines == 0 || lines <= _maximumLines) && _oneLineWidth() <= contentWidth;
    }
    // Breaking inside words changes nothing unless a word is wider than a line.
    const int limit = _maximumLines > 0 ? _maximumLines + 1 : 0;
    const int lines = lineCount(shown, font(), contentWidth, QTextOption::WordWrap, limit);
    if (_maximumLines > 0 && lines > _maximumLines)
        return false;
    // A word wider than the line stays whole in the first count and is split in this one, giving
    // for example 1 line against 2.
    return lineCount(shown, font(), contentWidth, QTextOption::WrapAtWordBoundaryOrAnywhere,
                     limit) == lines;
}

// Fills the caller's layout, which paintEvent() goes on to draw from, stacking the lines downwards
// from 0 and stopping at the line limit. The height is fractional; callers that size the label
// round it up.
PlainLabel::Shape PlainLabel::_shapeAt(QTextLayout &layout, int contentWidth) const {
    QTextOption option(QStyle::visualAlignment(layoutDirection(), alignment()) &
                       Qt::AlignHorizontal_Mask);
    option.setWrapMode(wordWrap() ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                  : QTextOption::NoWrap);
    layout.setTextOption(option);
    Shape shape;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, contentWidth));
        line.setPosition(QPointF(0, shape.height));
        shape.height += line.height();
        if (_maximumLines > 0 && layout.lineCount() >= _maximumLines) {
            // Characters left after the last allowed line mean a cut: a line starting at 40 with
            // 20 characters in a text of 75 leaves 15 unshown.
            shape.isCut = line.textStart() + line.textLength() < layout.text().size();
            break;
        }
    }
    layout.endLayout();
    // The layout sees only the shortened text, so even when that fits, the part dropped by
    // _shownText() still has to count as cut.
    shape.isCut = shape.isCut || _isOverlong();
    return shape;
}

int PlainLabel::heightForWidth(int width) const {
    if (!_isPlain() || _isOrdinaryAt(_contentWidth(width)))
        return QLabel::heightForWidth(width);
    // Qt uses -1 for a height that does not depend on the width.
    if (!wordWrap())
        return -1;
    QTextLayout layout(_shownText(), font());
    return int(std::ceil(_shapeAt(layout, _contentWidth(width)).height)) + _extra().height();
}

QSize PlainLabel::sizeHint() const {
    if (!_isPlain())
        return ordinarySizeHint();
    if (!_isOverlong()) {
        QSize hint = ordinarySizeHint();
        // The width of the hint is kept; only its height is replaced by that of the broken and cut
        // lines.
        if (!_isOrdinaryAt(_contentWidth(hint.width()))) {
            QTextLayout layout(_shownText(), font());
            hint.setHeight(int(std::ceil(_shapeAt(layout, _contentWidth(hint.width())).height)) +
                           _extra().height());
        }
        return hint;
    }
    // The width is capped at 80 average characters: at 8 pixels each that is 640 plus the extra,
    // however long the line is.
    const int width =
        std::min(_oneLineWidth(), fontMetrics().averageCharWidth() * 80) + _extra().width();
    QTextLayout layout(_shownText(), font());
    return QSize(width,
                 int(std::ceil(_shapeAt(layout, _contentWidth(width)).height)) + _extra().height());
}

QSize PlainLabel::minimumSizeHint() const {
    if (!_isPlain())
        return QLabel::minimumSizeHint();
    const int widestWord = fontMetrics().averageCharWidth() * widestOrdinaryWord + _extra().width();
    if (_isOverlong()) {
        // A wrapping label whose lines are all short may go below the cap; an unwrapped one can
        // always be elided down to it.
        const int width =
            wordWrap() ? std::min(_oneLineWidth() + _extra().width(), widestWord) : widestWord;
        return QSize(width, fontMetrics().height() + _extra().height());
    }
    // One endless word would otherwise force the whole layout wide. At 8 pixels a character the
    // cap is 240 plus the extra.
    QSize minimum = QLabel::minimumSizeHint();
    if (wordWrap())
        minimum.setWidth(std::min(minimum.width(), widestWord));
    return minimum;
}

void PlainLabel::paintEvent(QPaintEvent *event) {
    // This width equals _contentWidth(width()), so painting reaches the same decision as
    // heightForWidth() did for it.
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    if (!_isPlain() || _isOrdinaryAt(area.width())) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    // QLabel's own painting is skipped on this path, so the frame has to be drawn here.
    drawFrame(&painter);
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());

    QTextLayout layout(_shownText(), font());
    const Shape shape = _shapeAt(layout, area.width());
    qreal top = area.top();
    if (alignment() & Qt::AlignBottom)
        top = area.top() + area.height() - shape.height;
    else if (!(alignment() & Qt::AlignTop))
        top += (area.height() - shape.height) / 2;
    const Qt::Alignment horizontal =
        QStyle::visualAlignment(layoutDirection(), alignment()) & Qt::AlignHorizontal_Mask;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const bool standsForRest = shape.isCut && i + 1 == layout.lineCount();
        // A line can be too wide here when wrapping is off; it is then elided by itself, without
        // text from the lines after it.
        if (!standsForRest && line.naturalTextWidth() <= area.width()) {
            line.draw(&painter, QPointF(area.left(), top));
            continue;
        }
        // The last line of a cut text takes everything from its start onwards, so eliding fills
        // the whole width before the ellipsis.
        QString rest = standsForRest ? layout.text().mid(line.textStart())
                                     : layout.text().mid(line.textStart(), line.textLength());
        // Separators would break the text again inside a rectangle only one line high.
        rest.replace(QChar::LineSeparator, QLatin1Char(' '));
        if (standsForRest && !rest.endsWith(QChar(0x2026)))
            rest += QChar(0x2026); // the ellipsis shows even when the rest would fit
        painter.drawText(QRectF(area.left(), top + line.y(), area.width(), line.height()),
                         int(horizontal | Qt::AlignTop),
                         fontMetrics().elidedText(rest, Qt::ElideRight, area.width()));
    }
}
