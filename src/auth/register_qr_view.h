#pragma once

#include "auth/auth_step_view.h"

class QrCodeView;
class RegistrationFlow;

// The registration's last step: the enrolment link as a QR code, and its first one-time code.
class RegisterQRView : public AuthStepView {
    Q_OBJECT
public:
    RegisterQRView(RegistrationFlow *flow, SharedFields shared, QWidget *parent = nullptr);

    void refresh() override;
    // The confirmed code has logged the new operator in: it is of no more use.
    void clearCode();

private:
    void _handleFinalVerification();

    RegistrationFlow *_flow;
    QrCodeView *_qrCode;
    HackerInput *_verifyCodeController;
};
