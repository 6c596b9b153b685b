#pragma once

#include <QLabel>

class QTextLayout;

// The kit's label for any text, the service's, the secure store's and the operator's included.
// It shows the text literally (Qt::PlainText, never guessed: a guessed rich text loads
// <img src=...> from local files) and keeps it inside the room the layout gives it. A text unlike
// any ordinary one (a word wider than a line, more lines than allowed, thousands of characters)
// is broken inside words, cut to the allowed lines and ended with an ellipsis; every other text
// is laid out and drawn by QLabel itself, so it looks exactly as before.
class PlainLabel : public QLabel {
    Q_OBJECT
public:
    explicit PlainLabel(const QString &text = {}, QWidget *parent = nullptr);
    explicit PlainLabel(QWidget *parent)
        : PlainLabel(QString(), parent) {}

    // The most lines a word-wrapping label shows; 0 shows every line.
    void setMaximumLines(int lines);
    int maximumLines() const { return _maximumLines; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    // The hint for an ordinary text.
    virtual QSize ordinarySizeHint() const { return QLabel::sizeHint(); }
    void paintEvent(QPaintEvent *event) override;

private:
    struct Shape;

    bool _isPlain() const { return textFormat() == Qt::PlainText; }
    bool _isOverlong() const;
    QString _shownText() const;
    int _contentWidth(int width) const;
    QSize _extra() const;
    bool _isOrdinaryAt(int contentWidth) const;
    bool _computeIsOrdinaryAt(int contentWidth) const;
    Shape _shapeAt(QTextLayout &layout, int contentWidth) const;
    int _oneLineWidth() const;

    int _maximumLines = 0;
    // The last answer of _isOrdinaryAt(): layouts ask the same again and again.
    struct Ordinariness {
        QString text;
        QFont font;
        int contentWidth = -1;
        bool wordWrap = false;
        int maximumLines = 0;
        bool isOrdinary = false;
    };
    mutable Ordinariness _lastOrdinariness;
};
