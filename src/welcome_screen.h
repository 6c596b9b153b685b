#pragma once

#include <QWidget>

// The screen of an operator without an accepted token.
class WelcomeScreen : public QWidget {
    Q_OBJECT
public:
    explicit WelcomeScreen(QWidget *parent = nullptr);
};
