#pragma once

#include <QIcon>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>

#include "app/page_transition.h"
#include "kit/screen_host.h"

class ModalOverlay;
class Navigator;
class NoticeBar;
struct Services;

// The root of the application: the one frameless window, its theme, and the host of exactly one
// full-window screen at a time. Its navigator decides which screen follows which.
class DrovikApp : public QWidget, public ScreenHost {
    Q_OBJECT
public:
    static inline const QString applicationTitle = QStringLiteral("Drovik OS");
    // The program's name for the desktop: the class of its X11 window (WM_CLASS), which the
    // desktop entry's StartupWMClass names, so that docks match the window to its entry.
    static inline const QString programName = QStringLiteral("drovik");

    // Starts with the boot screen unless another first screen is given (tests use that). Its
    // screens run on the services, which outlive the window.
    explicit DrovikApp(Services &services, QWidget *firstScreen = nullptr);

    // Shows the screen in place of the current one, which is deleted: there is no way back.
    void replaceScreen(QWidget *screen);
    // The same for the screen that `build` makes. The page transition sets out from the current
    // screen's picture before the new screen is built, so that building it is not added to the
    // transition's time (its first frame shows the old screen alone).
    void replaceScreen(const std::function<QWidget *()> &build);
    QWidget *currentScreen() const override { return _screen; }
    // The page transition running now, if any.
    PageTransition *transition() const { return _transition; }

    // Opens a dialog over the whole window on a darkened backdrop; the screen beneath takes no
    // input until it closes. One dialog at a time: an open one is closed first.
    void openModal(QWidget *dialog);
    // Fades the dialog out; it is deleted once gone. Safe to call when none is open.
    void closeModal();
    QWidget *modalDialog() const override;

    // A notice at the bottom of the window for the given time, above screens and dialogs.
    void showNotice(const QString &text, std::chrono::milliseconds duration);
    NoticeBar *notice() const { return _notice; }

    // The process-wide look: dark palette, "Courier" everywhere, the screen background.
    static void applyTheme();
    // The client's own artwork, in every size the desktop may ask for (16 to 256 px).
    static QIcon applicationIcon();
    // Gives the process's windows that artwork. Reading its renditions takes a few milliseconds,
    // which the process entry spends once the first screen's pause has begun.
    static void applyIcon();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    enum class ScreenInput { blocked, open };
    void setScreenInput(ScreenInput input);

    QPointer<QWidget> _screen;
    QPointer<ModalOverlay> _modal;
    NoticeBar *_notice = nullptr;
    Navigator *_navigator = nullptr;
    QPointer<PageTransition> _transition;
};
