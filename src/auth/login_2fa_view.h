#pragma once

#include "auth/auth_step_view.h"

class LoginFlow;

// The log-in's one-time code step, shown when the service demands the code.
class Login2FAView : public AuthStepView {
    Q_OBJECT
public:
    Login2FAView(LoginFlow *flow, SharedFields shared, QWidget *parent = nullptr);

private:
    void _handleLoginStep2();

    LoginFlow *_flow;
    HackerInput *_codeController;
};
