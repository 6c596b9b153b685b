#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <optional>

#include "core/auth_step.h"
#include "services/operator_profile.h"

struct ApiResult;
class AnimatedHeight;
class BracketContainer;
class BusyIndicator;
class HackerButton;
class HackerInput;
class QBoxLayout;
class QLabel;
class QScrollArea;
class QrCodeView;
class TextLink;

// The dialog through which an operator without a stored token logs in or registers. It lives in
// the window's modal host and reports a completed log-in, or the operator's wish to leave.
//
// All of its state is held here and changed only through _setState(), which redraws the dialog.
// The widgets are retained: every _build/_view call brings its part up to date with the state and
// returns it. The eight text fields are the text-field states themselves; identifier and key are
// one pair of fields that the log-in and the registration views take turns to show.
class AuthModal : public QWidget {
    Q_OBJECT
public:
    static constexpr int frameWidth = 550;
    static constexpr std::chrono::milliseconds resizeDuration{300};

    // `isLogin` opens the dialog on the log-in step, otherwise on the registration form.
    explicit AuthModal(bool isLogin, QWidget *parent = nullptr);

    AuthStep currentStep() const { return _currentStep; }
    bool isLoading() const { return _isLoading; }
    std::optional<QString> errorMessage() const { return _errorMessage; }
    std::optional<QString> dateError() const { return _dateError; }
    QString totpUri() const { return _totpUri; }
    QColor accentColor() const { return _getAccentColor(); }

    // What a completed log-in shows on its way to the console once its token is stored: a
    // registration announces the new access.
    enum class Welcome { none, registration };

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void cancelRequested();
    void loginCompleted(const ConsoleProfile &console, AuthModal::Welcome welcome);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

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

    // The actions.
    using StepAction = QCoro::Task<> (AuthModal::*)();
    QCoro::Task<> _handleLoginStep1();
    QCoro::Task<> _handleLoginStep2();
    // Static, because a log-in that succeeds after the dialog has gone still stores its token.
    static QCoro::Task<> _finalizeLogin(QPointer<AuthModal> dialog, QJsonObject profile,
                                        Welcome welcome = Welcome::none);
    // The ways on from a token that the store refused.
    QCoro::Task<> _retryTokenStore();
    void _continueWithoutStoring();
    void _enterConsole(const QJsonObject &profile, Welcome welcome);
    QCoro::Task<> _handleRegisterStep1();
    bool _validateAge();
    QCoro::Task<> _handleFinalVerification();

    template <typename Change> void _setState(Change &&change) {
        change();
        _refresh();
    }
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
    void _toggleMode();
    // Whether this dialog is the one its window shows now (not closing, not closed).
    bool _isOpen() const;
    // Starts the busy state of an action whose own checks have passed.
    void _beginRequest();
    // A refusal's error as the error line shows it: as text, in capitals; `fallback` without one.
    static QString _failureText(const ApiResult &result, const QString &fallback);

    // The state.
    AuthStep _currentStep;
    bool _isLoading = false;
    std::optional<QString> _errorMessage;
    std::optional<QString> _dateError;
    HackerInput *_loginController;
    HackerInput *_passwordController;
    HackerInput *_codeController;
    HackerInput *_nameController;
    HackerInput *_surnameController;
    HackerInput *_birthDateController;
    HackerInput *_telegramController;
    HackerInput *_verifyCodeController;
    QString _totpUri;
    // A log-in that the service completed but whose token the store refused: it waits here while
    // the operator retries the store or goes on to the console without it.
    struct UnstoredLogin {
        QJsonObject profile;
        Welcome welcome;
    };
    std::optional<UnstoredLogin> _unstoredLogin;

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
};
