#pragma once

#include <QList>
#include <QWidget>

#include <chrono>
#include <optional>

#include "core/auth_step.h"
#include "core/login_completion.h"
#include "services/operator_profile.h"

class AnimatedHeight;
class AuthFlow;
class AuthStepView;
class BracketContainer;
class HackerInput;
class Login2FAView;
class LoginCredsView;
class LoginFlow;
class QBoxLayout;
class QScrollArea;
class RegisterInfoView;
class RegisterQRView;
class RegistrationFlow;
class TextLink;
struct Services;

// The dialog through which an operator without a stored token logs in or registers. It lives in
// the window's modal host and reports a completed log-in, or the operator's wish to leave.
//
// The host of the dialog's steps: it shows one step view at a time in the bracket frame, swaps
// them by AuthStep, and owns what the steps share: the identifier and key fields, the log-in and
// registration flows, and the common end of a log-in that both flows hand their success to. The
// error line shows what the flow that wrote last has to say; while any of them waits for an
// answer, the step's button gives way to its progress indicator.
class AuthModal : public QWidget {
    Q_OBJECT
public:
    static constexpr int frameWidth = 550;
    static constexpr std::chrono::milliseconds resizeDuration{300};

    // Its flows run on the services, which outlive the dialog.
    AuthModal(Services &services, AuthStep openingStep, QWidget *parent = nullptr);

    AuthStep currentStep() const { return _currentStep; }
    bool isLoading() const;
    std::optional<QString> errorMessage() const;
    std::optional<QString> dateError() const;
    QString totpUri() const;
    QColor accentColor() const { return _getAccentColor(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void cancelRequested();
    void loginCompleted(const ConsoleProfile &console, LoginCompletion::Welcome welcome);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QColor _getAccentColor() const;
    QWidget *_buildFooter();

    // The step views, each made when its step is first shown.
    LoginCredsView *_viewLoginCreds();
    Login2FAView *_viewLogin2FA();
    RegisterInfoView *_viewRegisterInfo();
    RegisterQRView *_viewRegisterQR();
    AuthStepView *_currentView();
    template <typename View, typename Flow> View *_makeView(View *&view, Flow *flow);

    void _showStep(AuthStep step);
    void _toggleMode();
    // What only the dialog does once a log-in has completed: it empties the fields a registration
    // used and says that the console may follow.
    void _leaveForConsole(const ConsoleProfile &console, LoginCompletion::Welcome welcome);
    void _refresh();
    void _chainFocus(const AuthStepView *view);
    void _runStepAction();
    // Whether this dialog is the one its window shows now (not closing, not closed).
    bool _isOpen() const;

    AuthStep _currentStep;

    // The shared text-field states.
    HackerInput *_loginController;
    HackerInput *_passwordController;

    LoginCompletion *_completion;
    LoginFlow *_loginFlow;
    RegistrationFlow *_registrationFlow;
    QList<AuthFlow *> _flows;
    AuthFlow *_errorSource = nullptr; // the flow whose error text the error line shows

    // The frame's widgets.
    QScrollArea *_scroll = nullptr;
    BracketContainer *_frame = nullptr;
    AnimatedHeight *_sizeAnimation = nullptr;
    QBoxLayout *_column = nullptr;
    QWidget *_footer = nullptr;
    TextLink *_cancelLink = nullptr;
    TextLink *_toggleLink = nullptr;
    TextLink *_continueLink = nullptr; // on to the console without a stored token

    LoginCredsView *_loginCredsView = nullptr;
    Login2FAView *_login2FAView = nullptr;
    RegisterInfoView *_registerInfoView = nullptr;
    RegisterQRView *_registerQRView = nullptr;
    AuthStepView *_shownView = nullptr;
    std::optional<AuthStep> _focusedStep; // the step whose first field last got the focus
    QList<QWidget *> _tabChain;           // what Tab visits in the current step, in order
};
