/*
 * Replaces Qt's text cursor with one painted over the finished line edit. A shared proxy style
 * hides the built-in cursor and sets the mask character. Focus, cursor moves and text changes
 * restart the blink through _restartBlink(), the timer flips _cursorOn, and paintEvent() draws the
 * cursor while that flag is set.
 */
#include "kit/hacker_line_edit.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QTimerEvent>

namespace {

// Qt draws no cursor of its own (width 0: this widget draws it) and masks with "•".
class FieldStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override {
        if (metric == PM_TextCursorWidth)
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter)
            return 0x2022;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    // One shared instance, owned by the application so that it outlives every field.
    static QStyle *instance() {
        // The QPointer turns null once the application has deleted the style, so a stale pointer
        // is never returned.
        static QPointer<FieldStyle> style;
        if (!style) {
            style = new FieldStyle;
            style->setParent(qApp);
        }
        return style;
    }
};

} // namespace

HackerLineEdit::HackerLineEdit(QWidget *parent)
    : QLineEdit(parent) {
    // QWidget::setStyle() takes no ownership, which is why the shared style needs an owner of its
    // own.
    setStyle(FieldStyle::instance());
    setFrame(false);
    setTextMargins(0, 0, 0, 0);
    connect(this, &QLineEdit::cursorPositionChanged, this, &HackerLineEdit::_restartBlink);
    connect(this, &QLineEdit::textChanged, this, &HackerLineEdit::_restartBlink);
}

void HackerLineEdit::_restartBlink() {
    if (!hasFocus())
        return;
    // Starting from the lit phase keeps the cursor visible while the user types or moves it.
    _cursorOn = true;
    // The flash time covers one full on and off cycle, so 1000 ms flips the cursor every 500 ms.
    // Zero or less means no blinking, and no timer is started.
    const int period = QApplication::cursorFlashTime();
    if (period > 0)
        _blink.start(period / 2, this);
    update();
}

void HackerLineEdit::focusInEvent(QFocusEvent *event) {
    QLineEdit::focusInEvent(event);
    _restartBlink();
}

void HackerLineEdit::focusOutEvent(QFocusEvent *event) {
    QLineEdit::focusOutEvent(event);
    _blink.stop();
    _cursorOn = false;
    update();
}

void HackerLineEdit::timerEvent(QTimerEvent *event) {
    // QLineEdit runs timers of its own, which must still reach it.
    if (event->timerId() != _blink.timerId())
        return QLineEdit::timerEvent(event);
    _cursorOn = !_cursorOn;
    update();
}

void HackerLineEdit::paintEvent(QPaintEvent *event) {
    QLineEdit::paintEvent(event);
    if (!_cursorOn || !hasFocus() || isReadOnly())
        return;
    const QRect at = cursorRect();
    QPainter painter(this);
    // With the centre at x = 20 this fills columns 20 and 21.
    painter.fillRect(
        QRect(at.center().x() - cursorWidth / 2 + 1, at.top(), cursorWidth, at.height()),
        palette().color(QPalette::Text));
}
