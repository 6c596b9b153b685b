#pragma once

class QWidget;

// What a screen or dialog may ask of the window that shows it, without knowing the window: the
// application layer implements it. Screens never navigate; they only ask whether they are still
// the ones on show before acting on a late answer.
class ScreenHost {
public:
    virtual QWidget *currentScreen() const = 0;
    // The dialog open now; none while one is fading out.
    virtual QWidget *modalDialog() const = 0;

    // The host of the window that shows the widget, if any.
    static ScreenHost *of(const QWidget *widget);
    // Whether the widget is the screen the window shows now, or a part of it not hidden there.
    static bool isShown(const QWidget *widget);
    // Whether the widget is the dialog the window shows now (not closing, not closed).
    static bool isOpenDialog(const QWidget *widget);

protected:
    ~ScreenHost() = default;
};
