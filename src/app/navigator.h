#pragma once

#include <QObject>

#include <functional>

#include "auth/auth_modal.h"

class BootScreen;
class DrovikApp;
class DrovikDashboardScreen;
class WelcomeScreen;
struct Services;

// The one place that knows which screen follows which outcome: boot → console or welcome,
// welcome → the dialog → console, console → welcome. Screens only report what happened.
class Navigator : public QObject {
    Q_OBJECT
public:
    // The screens it makes run on the services, which outlive the navigator.
    Navigator(DrovikApp &window, Services &services);

    // Shows the first screen (the boot screen when none is given) and follows it.
    void start(QWidget *firstScreen = nullptr);

private:
    // Replaces the screen with the one `build` makes, and follows that.
    void _show(const std::function<QWidget *()> &build);
    bool _isCurrent(const QWidget *screen) const;
    void _follow(BootScreen *boot);
    void _follow(WelcomeScreen *welcome);
    void _follow(DrovikDashboardScreen *console);
    void _openAuthDialog();
    void _enterConsole(const ConsoleProfile &console, LoginCompletion::Welcome welcome);

    DrovikApp &_window;
    Services &_services;
};
