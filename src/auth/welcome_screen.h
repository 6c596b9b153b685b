#pragma once

#include <QWidget>

class HackerButton;

// The landing screen of an operator who is not logged in: the emblem, the system's name and the
// button that opens the authentication dialog over the window.
class WelcomeScreen : public QWidget {
    Q_OBJECT
public:
    explicit WelcomeScreen(QWidget *parent = nullptr);

    HackerButton *connectButton() const { return _connect; }

signals:
    // The operator asked to log in or register.
    void connectRequested();

private:
    HackerButton *_connect = nullptr;
};
