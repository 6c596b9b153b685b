#pragma once

#include <QBasicTimer>
#include <QLineEdit>

// The one-line editor inside a HackerInput: no frame or background of its own, text in the
// palette's Text colour, a blinking 2-wide cursor in that same colour (Qt's own cursor inverts
// what lies beneath it, which comes out white on the dark field) and "•" as the mask character.
class HackerLineEdit : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int cursorWidth = 2;

    explicit HackerLineEdit(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void _restartBlink();

    QBasicTimer _blink;
    bool _cursorOn = false;
};
