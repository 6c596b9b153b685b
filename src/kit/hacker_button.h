#pragma once

#include <QColor>

#include <limits>
#include <optional>

#include "kit/focusable_button.h"

// The flat outlined text button of the terminal look: no fill, square 1 px border in `color`,
// padding 20 left/right and 15 top/bottom, the caption centred in `color` at size 14, bold, letter
// spacing 2, wrapping onto more lines when it is wider than the button. Hover and press show a
// faint ink wash; keyboard focus adds the focus mark 3 px inside the border. Activation (click,
// or Space or Enter with the focus) emits clicked() once.
//
// Width: a number fixes it; HackerButton::infinity takes all the width offered; no width makes the
// button as wide as its caption plus 40 (the layout places it).
class HackerButton : public FocusableButton {
    Q_OBJECT
public:
    static constexpr double infinity = std::numeric_limits<double>::infinity();
    static constexpr int paddingX = 20;
    static constexpr int paddingY = 15;
    static constexpr int focusMarkInset = 3;

    HackerButton(const QString &text, const QColor &color,
                 std::optional<double> width = std::nullopt, QWidget *parent = nullptr);

    QColor color() const { return _color; }
    void setColor(const QColor &color);

    // The caption's font: size 14, bold, letter spacing 2.
    static QFont captionFont();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int _naturalWidth() const;

    QColor _color;
    std::optional<double> _width;
};
