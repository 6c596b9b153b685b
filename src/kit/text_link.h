#pragma once

#include <QColor>

#include "kit/focusable_button.h"

// A borderless text button: the caption in one colour with a little room around it, the theme's
// ink wash on hover and press, the focus mark around it while the keyboard has put the focus there.
// It is activated by a click, or by Space or Enter with the focus.
class TextLink : public FocusableButton {
    Q_OBJECT
public:
    static constexpr int paddingX = 8;
    static constexpr int paddingY = 8;

    TextLink(const QString &text, const QColor &color, int pixelSize, QWidget *parent = nullptr);

    QColor color() const { return _color; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const QColor _color;
};
