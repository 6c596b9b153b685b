#include "auth/auth_modal.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "auth/auth_step_view.h"
#include "auth/login_2fa_view.h"
#include "auth/login_creds_view.h"
#include "auth/register_info_view.h"
#include "auth/register_qr_view.h"
#include "core/detached_task.h"
#include "core/login_flow.h"
#include "core/registration_flow.h"
#include "kit/animated_height.h"
#include "kit/bracket_container.h"
#include "kit/hacker_input.h"
#include "kit/screen_host.h"
#include "kit/text_link.h"
#include "kit/theme.h"

namespace {

constexpr int linkPixelSize = 11;

// A shared text field of the dialog; it stays hidden until a step places it.
HackerInput *sharedField(QWidget *dialog, const char *name) {
    auto *field = new HackerInput(QString(), Theme::terminalGreen, dialog);
    field->setObjectName(QLatin1String(name));
    field->hide();
    return field;
}

} // namespace

AuthModal::AuthModal(Services &services, AuthStep openingStep, QWidget *parent)
    : QWidget(parent)
    , _currentStep(openingStep)
    , _loginController(sharedField(this, "identifier"))
    , _passwordController(sharedField(this, "securityKey")) {
    _passwordController->setLabel(QStringLiteral("> SECURITY_KEY:"));
    _passwordController->setPassword(true);
    const auto isOpen = [this] { return _isOpen(); };
    _completion = new LoginCompletion(services, isOpen, this);
    _loginFlow = new LoginFlow(services, _completion, isOpen, this);
    _registrationFlow = new RegistrationFlow(services, _completion, isOpen, this);
    _flows = {_loginFlow, _registrationFlow, _completion};

    auto *column = new QWidget;
    _column = new QVBoxLayout(column);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    _continueLink =
        new TextLink(QStringLiteral("[ ВОЙТИ БЕЗ СОХРАНЕНИЯ ]"), Theme::amber, linkPixelSize);
    _continueLink->setObjectName(QStringLiteral("continueLink"));
    _continueLink->hide();
    _column->addWidget(_continueLink, 0, Qt::AlignHCenter);
    _column->addSpacing(30);
    connect(_continueLink, &QAbstractButton::clicked, _completion,
            &LoginCompletion::continueWithoutStoring);

    _footer = new QWidget;
    auto *footerRow = new QHBoxLayout(_footer);
    footerRow->setContentsMargins(0, 0, 0, 0);
    _cancelLink = new TextLink(QStringLiteral("< CANCEL"), Theme::amber, linkPixelSize);
    _cancelLink->setObjectName(QStringLiteral("cancelLink"));
    _toggleLink = new TextLink(QString(), Theme::amber, linkPixelSize);
    _toggleLink->setObjectName(QStringLiteral("toggleLink"));
    footerRow->addWidget(_cancelLink);
    footerRow->addStretch(1);
    footerRow->addWidget(_toggleLink);
    _column->addWidget(_footer);
    connect(_cancelLink, &QAbstractButton::clicked, this, [this] {
        if (_isOpen())
            emit cancelRequested();
    });
    connect(_toggleLink, &QAbstractButton::clicked, this, &AuthModal::_toggleMode);

    _sizeAnimation = new AnimatedHeight(column, resizeDuration);
    _frame = new BracketContainer(_sizeAnimation, frameWidth, Theme::terminalGreen);
    // In a window too low for the whole frame, the frame scrolls (wheel, and the keyboard's focus)
    // instead of running off the window's edges.
    _scroll = new QScrollArea;
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    _scroll->setAutoFillBackground(false);
    _scroll->viewport()->setAutoFillBackground(false);
    _scroll->setWidget(_frame);
    _frame->setAutoFillBackground(false);
    _scroll->viewport()->installEventFilter(this);
    auto *surface = new QVBoxLayout(this);
    surface->setContentsMargins(0, 0, 0, 0);
    surface->addWidget(_scroll);

    for (AuthFlow *flow : std::as_const(_flows)) {
        connect(flow, &AuthFlow::errorMessageWritten, this, [this, flow] { _errorSource = flow; });
        connect(flow, &AuthFlow::stateChanged, this, &AuthModal::_refresh);
    }
    connect(_loginFlow, &LoginFlow::codeDemanded, this, [this] { _showStep(AuthStep::login2FA); });
    connect(_registrationFlow, &RegistrationFlow::registered, this,
            [this] { _showStep(AuthStep::registerQR); });
    connect(_completion, &LoginCompletion::loginCompleted, this, &AuthModal::_leaveForConsole);
    _refresh();
    _frame->resize(_frame->sizeHint());
}

bool AuthModal::isLoading() const {
    return std::any_of(_flows.begin(), _flows.end(),
                       [](const AuthFlow *flow) { return flow->isLoading(); });
}

std::optional<QString> AuthModal::errorMessage() const {
    return _errorSource ? _errorSource->errorMessage() : std::nullopt;
}

std::optional<QString> AuthModal::dateError() const {
    return _registrationFlow->dateError();
}

QString AuthModal::totpUri() const {
    return _registrationFlow->totpUri();
}

QColor AuthModal::_getAccentColor() const {
    return _shownView->accentColor();
}

QWidget *AuthModal::_buildFooter() {
    const bool hasFooter =
        _currentStep == AuthStep::loginCreds || _currentStep == AuthStep::registerInfo;
    _footer->setVisible(hasFooter);
    _toggleLink->setText(_currentStep == AuthStep::loginCreds
                             ? QStringLiteral("НЕТ ДОСТУПА? [ ЗАПРОС ]")
                             : QStringLiteral("ЕСТЬ ДОСТУП? [ ВХОД ]"));
    _toggleLink->updateGeometry();
    return _footer;
}

template <typename View, typename Flow> View *AuthModal::_makeView(View *&view, Flow *flow) {
    if (!view) {
        view = new View(flow, SharedFields{_loginController, _passwordController});
        _column->insertWidget(0, view); // above the onward link and the footer
        connect(view, &AuthStepView::storeRetryRequested, _completion,
                [this] { runDetached(_completion->retryTokenStore()); });
    }
    return view;
}

LoginCredsView *AuthModal::_viewLoginCreds() {
    return _makeView(_loginCredsView, _loginFlow);
}

Login2FAView *AuthModal::_viewLogin2FA() {
    return _makeView(_login2FAView, _loginFlow);
}

RegisterInfoView *AuthModal::_viewRegisterInfo() {
    return _makeView(_registerInfoView, _registrationFlow);
}

RegisterQRView *AuthModal::_viewRegisterQR() {
    return _makeView(_registerQRView, _registrationFlow);
}

AuthStepView *AuthModal::_currentView() {
    switch (_currentStep) {
    case AuthStep::loginCreds:
        return _viewLoginCreds();
    case AuthStep::login2FA:
        return _viewLogin2FA();
    case AuthStep::registerInfo:
        return _viewRegisterInfo();
    case AuthStep::registerQR:
    default:
        return _viewRegisterQR();
    }
}

// An answer applies to whatever the dialog shows when it arrives: a step that a flow moves on
// to is shown even when the operator turned to the other mode meanwhile.
void AuthModal::_showStep(AuthStep step) {
    _currentStep = step;
    _refresh();
}

// Between log-in and registration; clears the error line and leaves a refused store behind.
// The texts of all fields, the birth date's error and a request under way stay as they are.
void AuthModal::_toggleMode() {
    _currentStep =
        _currentStep == AuthStep::loginCreds ? AuthStep::registerInfo : AuthStep::loginCreds;
    _errorSource = nullptr;
    _completion->dropUnstoredLogin();
    _refresh();
}

void AuthModal::_refresh() {
    AuthStepView *current = _currentView();
    _shownView = current;
    for (AuthStepView *view : std::initializer_list<AuthStepView *>{
             _loginCredsView, _login2FAView, _registerInfoView, _registerQRView})
        if (view)
            view->setVisible(view == current);
    _frame->setColor(current->accentColor());
    current->refresh();
    const bool unstoredLogin = _completion->hasUnstoredLogin();
    current->showFrame(
        {.errorMessage = errorMessage(), .isLoading = isLoading(), .retriesStore = unstoredLogin});
    _continueLink->setVisible(unstoredLogin && !isLoading());
    _buildFooter();

    _chainFocus(current);
    if (_focusedStep != _currentStep) {
        _focusedStep = _currentStep;
        current->focusOrder().first()->setFocus();
        _scroll->ensureWidgetVisible(current->focusOrder().first());
    }
}

void AuthModal::_chainFocus(const AuthStepView *view) {
    QList<QWidget *> chain;
    for (QWidget *widget : view->focusOrder())
        chain << (widget->focusProxy() ? widget->focusProxy() : widget);
    chain << _continueLink << _cancelLink << _toggleLink;
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
    _tabChain = chain;
    // The dialog hands the focus it is given to the step's first field.
    setFocusProxy(chain.first());
}

QSize AuthModal::sizeHint() const {
    return _frame->sizeHint();
}

// The zero height lets a layout make the dialog lower than its frame, at which point the scroll
// area takes over.
QSize AuthModal::minimumSizeHint() const {
    return QSize(frameWidth, 0);
}

bool AuthModal::eventFilter(QObject *watched, QEvent *event) {
    // The frame's size hint changed: it has no layout above it to tell.
    if (watched == _scroll->viewport() && event->type() == QEvent::LayoutRequest) {
        _frame->resize(_frame->sizeHint());
        // sizeHint() follows the frame, so the layout around the dialog has to ask for it again.
        updateGeometry();
    }
    return QWidget::eventFilter(watched, event);
}

// Tab goes round the step's own chain. Qt's chain of the window also holds the fields' frames,
// which hand the focus on to their field, so that from the last link it would skip a field.
bool AuthModal::focusNextPrevChild(bool next) {
    QList<QWidget *> reachable;
    for (QWidget *widget : std::as_const(_tabChain))
        if (widget->isVisibleTo(this) && widget->isEnabled())
            reachable << widget;
    // When the focus is on a widget outside the chain, Qt's own order decides.
    const qsizetype at = reachable.indexOf(QApplication::focusWidget());
    if (at < 0)
        return QWidget::focusNextPrevChild(next);
    const qsizetype count = reachable.size();
    // Stepping back adds count - 1 so that the index never goes negative. With four widgets, back
    // from 0 gives (0 + 3) % 4 = 3, and forward from 3 gives (3 + 1) % 4 = 0.
    QWidget *target = reachable[(at + (next ? 1 : count - 1)) % count];
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    _scroll->ensureWidgetVisible(target);
    return true;
}

// Enter gets here when the focused child has not accepted the key itself.
void AuthModal::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        _runStepAction();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Enter does what the step's button does, and nothing while a progress indicator stands in
// its place, nor once the dialog is closing.
void AuthModal::_runStepAction() {
    if (_isOpen())
        _shownView->pressButton();
}

bool AuthModal::_isOpen() const {
    return ScreenHost::isOpenDialog(this);
}

void AuthModal::_leaveForConsole(const ConsoleProfile &console, LoginCompletion::Welcome welcome) {
    if (welcome == LoginCompletion::Welcome::registration) {
        if (_registerQRView)
            _registerQRView->clearCode();
        _passwordController->setText(QString());
    }
    emit loginCompleted(console, welcome);
}
