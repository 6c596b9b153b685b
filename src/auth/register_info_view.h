#pragma once

#include "auth/auth_step_view.h"

class RegistrationFlow;

// The registration form: identifier, names, birth date, Telegram handle and security key.
class RegisterInfoView : public AuthStepView {
    Q_OBJECT
public:
    RegisterInfoView(RegistrationFlow *flow, SharedFields shared, QWidget *parent = nullptr);

    void refresh() override;

private:
    void _handleRegisterStep1();

    RegistrationFlow *_flow;
    HackerInput *_nameController;
    HackerInput *_surnameController;
    HackerInput *_birthDateController;
    HackerInput *_telegramController;
    QBoxLayout *_identifierSlot = nullptr;
    QBoxLayout *_keySlot = nullptr;
};
