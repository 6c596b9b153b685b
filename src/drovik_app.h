#pragma once

#include <QPointer>
#include <QWidget>

// The root of the application: the one frameless window, its theme, and the host of exactly one
// full-window screen at a time.
class DrovikApp : public QWidget {
    Q_OBJECT
public:
    static inline const QString applicationTitle = QStringLiteral("Drovik OS");

    // Starts with the boot screen unless another first screen is given (tests use that).
    explicit DrovikApp(QWidget *firstScreen = nullptr);

    // Shows the screen in place of the current one, which is deleted: there is no way back.
    void replaceScreen(QWidget *screen);
    QWidget *currentScreen() const { return _screen; }

    // The application window that shows this widget, if any.
    static DrovikApp *of(const QWidget *widget);
    // Whether the widget is (inside) the screen the window shows now.
    static bool isShown(const QWidget *screen);

    // The process-wide look: dark palette, "Courier" everywhere, the screen background.
    static void applyTheme();

signals:
    void screenReplaced(QWidget *screen);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QWidget> _screen;
};
