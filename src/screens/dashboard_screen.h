#pragma once

#include <QWidget>

#include "services/operator_profile.h"

// The operator console, built once from the profile of a successful log-in.
class DrovikDashboardScreen : public QWidget {
    Q_OBJECT
public:
    explicit DrovikDashboardScreen(ConsoleProfile profile, QWidget *parent = nullptr);

    const ConsoleProfile &profile() const { return _profile; }

private:
    const ConsoleProfile _profile;
};
