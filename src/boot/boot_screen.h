#pragma once

#include <QWidget>

#include "services/operator_profile.h"

class BootFlow;
class BootProgressBar;
class QLabel;
struct Services;

// The first screen: it draws the boot flow's status and progress, and passes its outcome on while
// it is still the screen on show.
class BootScreen : public QWidget {
    Q_OBJECT
public:
    // Its flow runs on the services, which outlive the screen.
    explicit BootScreen(Services &services, QWidget *parent = nullptr);

    BootFlow *flow() const { return _flow; }
    QString status() const;
    double progress() const;
    bool isUpdating() const;

signals:
    // Emitted after every change of status, progress or the updating flag, once it is drawn.
    void stateChanged();
    // The token logged the operator in.
    void consoleReady(const ConsoleProfile &console);
    // No token, or one the service refused.
    void welcomeNeeded();
    // A token is kept: the console is likely to follow (see BootFlow::consoleLikely).
    void consoleLikely();

private:
    void _refresh();

    BootFlow *_flow = nullptr;
    BootProgressBar *_bar = nullptr;
    QLabel *_statusLine = nullptr;
};
