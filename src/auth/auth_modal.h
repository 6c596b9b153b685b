#pragma once

#include <QList>
#include <QWidget>

#include <chrono>
#include <optional>

#include "core/auth_modal_state.h"
#include "core/auth_step.h"
#include "services/operator_profile.h"

class AnimatedHeight;
class BracketContainer;
class BusyIndicator;
class HackerButton;
class HackerInput;
class LoginFlow;
class QBoxLayout;
class QLabel;
class QScrollArea;
class QrCodeView;
class RegistrationFlow;
class TextLink;

// The dialog through which an operator without a stored token logs in or registers. It lives in
// the window's modal host and reports a completed log-in, or the operator's wish to leave.
//
// Its state lives in an AuthModalState that the log-in and registration flows write; every state
// update redraws the dialog. The widgets are retained: every _build/_view call brings its part up
// to date with the state and returns it. The eight text fields are the text-field states
// themselves; identifier and key are one pair of fields that the log-in and the registration views
// take turns to show. The step handlers pass what was typed to the flows.
class AuthModal : public QWidget {
    Q_OBJECT
public:
    static constexpr int frameWidth = 550;
    static constexpr std::chrono::milliseconds resizeDuration{300};

    // `isLogin` opens the dialog on the log-in step, otherwise on the registration form.
    explicit AuthModal(bool isLogin, QWidget *parent = nullptr);

    AuthStep currentStep() const { return _state->currentStep(); }
    bool isLoading() const { return _state->isLoading(); }
    std::optional<QString> errorMessage() const { return _state->errorMessage(); }
    std::optional<QString> dateError() const { return _state->dateError(); }
    QString totpUri() const { return _state->totpUri(); }
    QColor accentColor() const { return _getAccentColor(); }

    using Welcome = AuthModalState::Welcome;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void cancelRequested();
    void loginCompleted(const ConsoleProfile &console, AuthModal::Welcome welcome);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // The retained widgets of one step's view.
    struct StepView {
        QWidget *widget = nullptr;
        QBoxLayout *column = nullptr;
        // Where the view shows the identifier and key fields, when it shows them.
        QBoxLayout *identifierSlot = nullptr;
        QBoxLayout *keySlot = nullptr;
        HackerButton *button = nullptr;
        QString caption;               // the button's own caption
        BusyIndicator *busy = nullptr; // absent: the button stays while a request runs
        QList<QWidget *> focusOrder;   // fields then button, top to bottom
    };

    // The frame.
    QColor _getAccentColor() const;
    QWidget *_buildHeader();
    QWidget *_buildError();
    QWidget *_buildFooter();

    // The step views (auth_modal_login.cpp, auth_modal_register.cpp, auth_modal_qr.cpp).
    QWidget *_viewLoginCreds();
    QWidget *_viewLogin2FA();
    QWidget *_viewRegisterInfo();
    QWidget *_viewRegisterQR();

    // The actions: what was typed goes to the flows.
    using StepAction = void (AuthModal::*)();
    void _handleLoginStep1();
    void _handleLoginStep2();
    void _handleRegisterStep1();
    void _handleFinalVerification();
    // What only the dialog does once a log-in has completed: it empties the fields a registration
    // used and says that the console may follow.
    void _leaveForConsole(const ConsoleProfile &console, Welcome welcome);

    void _refresh();
    StepView &_stepView(AuthStep step);
    QWidget *_currentView();
    void _beginView(StepView &view);
    // An empty place in the view's column for a field that moves between views.
    QBoxLayout *_addSlot(StepView &view);
    void _addAction(StepView &view, HackerButton *button, BusyIndicator *busy, StepAction action);
    void _showBusyState(StepView &view);
    void _placeSharedFields(StepView &view, const QColor &accent, const QString &identifierLabel);
    void _chainFocus(const StepView &view);
    void _runStepAction();
    // Whether this dialog is the one its window shows now (not closing, not closed).
    bool _isOpen() const;

    // The state and the flows that write it.
    AuthModalState *_state;
    LoginFlow *_loginFlow;
    RegistrationFlow *_registrationFlow;

    // The text-field states.
    HackerInput *_loginController;
    HackerInput *_passwordController;
    HackerInput *_codeController;
    HackerInput *_nameController;
    HackerInput *_surnameController;
    HackerInput *_birthDateController;
    HackerInput *_telegramController;
    HackerInput *_verifyCodeController;

    // The frame's widgets.
    QScrollArea *_scroll = nullptr;
    BracketContainer *_frame = nullptr;
    AnimatedHeight *_sizeAnimation = nullptr;
    QBoxLayout *_column = nullptr;
    QLabel *_header = nullptr;
    QLabel *_errorLine = nullptr;
    QWidget *_footer = nullptr;
    TextLink *_cancelLink = nullptr;
    TextLink *_toggleLink = nullptr;
    TextLink *_continueLink = nullptr; // on to the console without a stored token
    int _viewIndex = 0;                // where the views go in the column

    StepView _loginCredsView;
    StepView _login2FAView;
    StepView _registerInfoView;
    StepView _registerQRView;
    QrCodeView *_qrCode = nullptr;
    std::optional<AuthStep> _focusedStep; // the step whose first field last got the focus
    QList<QWidget *> _tabChain;           // what Tab visits in the current step, in order
};
