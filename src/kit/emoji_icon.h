#pragma once

#include <QSize>
#include <QString>
#include <QTextLayout>

class QPainter;
class QRectF;

// An emoji set as text in the type that carries the colour emoji (Theme::fontWithEmoji), shaped
// once for the process. A colour emoji is a compressed bitmap in its font, and Qt's font engine
// decodes that bitmap again each time the text is measured or shaped; the console's menu did both
// for every entry on every layout pass and every paint.
class EmojiIcon {
public:
    // The one icon of this text and pixel size, made on first use. Only on the GUI thread.
    static const EmojiIcon &of(const QString &text, int pixelSize);

    EmojiIcon(const QString &text, int pixelSize);
    EmojiIcon(const EmojiIcon &) = delete;
    EmojiIcon &operator=(const EmojiIcon &) = delete;

    // What QFontMetrics says of the text: its advance and the type's height.
    QSize size() const { return _size; }

    // Draws the text as QPainter::drawText(area, Qt::AlignCenter, text) does, pixel for pixel, in
    // the painter's pen.
    void paint(QPainter &painter, const QRectF &area) const;

    // Draws the icon once, unseen, at the device pixel ratio, so that the bitmap is decoded into
    // the painter's glyph cache before the first picture that shows it.
    void drawAhead(qreal devicePixelRatio) const;

private:
    QTextLayout _layout;
    QSize _size;
};
