#pragma once

#include <QPointer>
#include <QWidget>

#include "kit/focusable_button.h"

// One icon button of the window controls: its Material Icons glyph plus padding 15 left/right
// and 8 top/bottom, a hover wash of its colour at 20% and a press ink. Its name for screen readers
// says what it does. Tab reaches it, a click does not move the focus to it.
class WindowControlButton : public FocusableButton {
    Q_OBJECT
public:
    static constexpr int paddingX = 15;
    static constexpr int paddingY = 8;

    WindowControlButton(char32_t glyph, int glyphSize, const QColor &color, QWidget *parent);

    char32_t glyph() const { return _glyph; }
    void setGlyph(char32_t glyph);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    char32_t _glyph;
    const int _glyphSize;
    const QColor _color;
};

// Minimise, maximise-or-restore and close for the frameless top-level window, then a 10-wide gap.
// The middle glyph follows the window's real maximised state: it shows restore until the widget
// is first shown, then whatever the window reports, and it follows every later maximise and
// un-maximise of the window, whatever caused it. The buttons act on the window that shows them;
// maximise-or-restore asks the window its state at the moment of the press. Close closes the
// window and nothing else. While the window fills the screen, a click in the gap beyond close
// closes it too, so that the screen's top-right corner does.
class WindowControlButtons : public QWidget {
    Q_OBJECT
public:
    static constexpr int trailingGap = 10;

    explicit WindowControlButtons(QWidget *parent = nullptr);

    bool isMaximizedAsKnown() const { return _isMaximized; }

    WindowControlButton *minimiseButton() const { return _minimise; }
    WindowControlButton *maximiseButton() const { return _maximise; }
    WindowControlButton *closeButton() const { return _close; }

    // Toggles the window between maximised (both directions) and its normal size, by its current
    // state. The title bar's double click uses it too.
    static void toggleMaximized(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool _isBeyondClose(QPointF point) const;
    void _listen();
    void _stopListening();
    void _init();
    void _setMaximized(bool isMaximized);

    bool _isMaximized = true;
    bool _closePressedBeyond = false; // a press in the gap beyond close, held
    QPointer<QWidget> _window;        // the window listened to
    WindowControlButton *_minimise = nullptr;
    WindowControlButton *_maximise = nullptr;
    WindowControlButton *_close = nullptr;
};
