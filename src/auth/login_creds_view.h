#pragma once

#include "auth/auth_step_view.h"

class LoginFlow;

// The log-in's first step: identifier and security key.
class LoginCredsView : public AuthStepView {
    Q_OBJECT
public:
    LoginCredsView(LoginFlow *flow, SharedFields shared, QWidget *parent = nullptr);

    void refresh() override;

private:
    void _handleLoginStep1();

    LoginFlow *_flow;
    QBoxLayout *_identifierSlot = nullptr;
    QBoxLayout *_keySlot = nullptr;
};
