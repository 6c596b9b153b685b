#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class DrovikApp;
class DrovikDashboardScreen;
class WelcomeScreen;

// An operator the soak logs in as: one per log-in, as each one-time code is accepted only once.
struct SoakOperator {
    QString login;
    QString key;
    QByteArray secret;
};

// Drives the real window as an operator would: presses, typing and waits for what follows. Each
// step yields false, after saying on stderr what did not happen, when the window did not follow.
class SoakDriver {
public:
    explicit SoakDriver(DrovikApp &window);

    // On the welcome screen: opens the dialog, lets it fade in, cancels it, waits until the
    // welcome screen takes input again.
    bool openAndCancelDialog();
    // On the welcome screen: logs in with key and one-time code, waits for the console.
    bool logIn(const SoakOperator &who);
    // In the console: chooses its menu's entries in turn, COUNT choices in all, then home.
    bool switchModules(int count);
    // In the console: presses the log-out button, waits for the welcome screen.
    bool logOut();

private:
    bool _waitFor(const std::function<bool()> &condition, const char *what);
    // Says on stderr what did not happen; always false.
    static bool _missed(const char *what);
    WelcomeScreen *_welcome() const;
    DrovikDashboardScreen *_console() const;

    DrovikApp &_window;
};
