#pragma once

#include <QAbstractButton>

// A button that the keyboard reaches with Tab and activates with Space or Enter. It draws the
// focus mark only while its focus came from the keyboard (Tab, Backtab, an arrow key): a click
// never shows it, and a press of the pointer takes it away.
class FocusableButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit FocusableButton(QWidget *parent = nullptr);

    bool showsFocusMark() const { return _focusFromKeyboard && hasFocus(); }

    // Whether focus given for this reason shows the focus mark.
    static bool isKeyboardFocus(Qt::FocusReason reason) {
        return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
    }

    // The focus mark: a 1 px dashed cyan outline along the inside of `area`.
    static void paintFocusMark(QPainter &painter, const QRect &area);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    bool _focusFromKeyboard = false;
};
