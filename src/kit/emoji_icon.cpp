/*
 * Shapes an emoji once into a one-line text layout and draws that layout centred wherever it is
 * asked for. The process-wide table behind of() keeps each icon, so its later paints only position
 * a finished line. drawAhead() sends the same paint() to a throwaway image.
 */
#include "kit/emoji_icon.h"

#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QTextLine>

#include <memory>

#include "kit/theme.h"

const EmojiIcon &EmojiIcon::of(const QString &text, int pixelSize) {
    static QHash<QPair<QString, int>, std::shared_ptr<const EmojiIcon>> made;
    // A new key gets a null pointer here, which marks the icon as not made yet. When the hash
    // grows it moves only the pointers, so references returned earlier stay valid.
    std::shared_ptr<const EmojiIcon> &icon = made[{text, pixelSize}];
    if (!icon)
        icon = std::make_shared<const EmojiIcon>(text, pixelSize);
    return *icon;
}

// One line, as QPainter::drawText lays out a text that does not wrap.
EmojiIcon::EmojiIcon(const QString &text, int pixelSize)
    : _layout(text, Theme::fontWithEmoji(pixelSize)) {
    const QFontMetrics metrics(_layout.font());
    _size = QSize(metrics.horizontalAdvance(text), metrics.height());
    QTextOption option;
    option.setWrapMode(QTextOption::ManualWrap);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    _layout.setTextOption(option);
    // Without the cache, QTextLayout drops most of its shaping at endLayout() and each paint would
    // shape the text again.
    _layout.setCacheEnabled(true);
    _layout.beginLayout();
    QTextLine line = _layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(0x01000000);
        line.setPosition(QPointF(0, 0));
    }
    _layout.endLayout();
}

void EmojiIcon::paint(QPainter &painter, const QRectF &area) const {
    if (_layout.lineCount() == 0)
        return;
    // The line's own height, not QTextLine::height(), which rounds it up.
    const QTextLine line = _layout.lineAt(0);
    const QPointF origin(area.x() + (area.width() - line.horizontalAdvance()) / 2,
                         area.y() + (area.height() - (line.ascent() + line.descent())) / 2);
    line.draw(&painter, origin);
}

void EmojiIcon::drawAhead(qreal devicePixelRatio) const {
    QImage scratch(_size.expandedTo(QSize(1, 1)) * devicePixelRatio,
                   QImage::Format_ARGB32_Premultiplied);
    scratch.setDevicePixelRatio(devicePixelRatio);
    scratch.fill(Qt::transparent);
    QPainter painter(&scratch);
    painter.setPen(Theme::terminalGreen);
    paint(painter, QRectF(QPointF(), _size));
}
