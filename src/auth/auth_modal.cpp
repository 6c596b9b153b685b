/*
 * Hosts the log-in and registration steps in one frame. The state object holds the step, the error
 * and the loading flag; its stateChanged signal runs _refresh(), which brings the header, error
 * line, footer and current view into line with it. Clicks and Enter meet in the step's button,
 * which starts that step's action or retries the storing of a finished log-in. The identifier and
 * key fields exist once and move between the two views that ask for them. A completed log-in
 * leaves through _leaveForConsole().
 */
#include "auth/auth_modal.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/detached_task.h"
#include "core/login_flow.h"
#include "core/registration_flow.h"
#include "kit/animated_height.h"
#include "kit/bracket_container.h"
#include "kit/busy_indicator.h"
#include "kit/hacker_button.h"
#include "kit/hacker_input.h"
#include "kit/labels.h"
#include "kit/plain_label.h"
#include "kit/screen_host.h"
#include "kit/text_link.h"
#include "kit/theme.h"

namespace {

constexpr int linkPixelSize = 11;

const QString retryStoreCaption = QStringLiteral("[ ПОВТОРИТЬ СОХРАНЕНИЕ ]");

// Text and colour start empty because _buildHeader() sets both on each refresh.
QLabel *headingLabel() {
    return Labels::centred(QString(), Labels::spaced(Theme::font(24, Theme::Weight::bold), 5),
                           QColor());
}

QLabel *errorLabel() {
    PlainLabel *label =
        Labels::centred(QString(), Theme::font(12, Theme::Weight::bold), Theme::alarmRed);
    label->setWordWrap(true);
    label->setMaximumLines(4); // the service's refusal may be any length
    label->setContentsMargins(0, 0, 0, 20);
    return label;
}

// A text field of the dialog; it stays hidden until a view places it.
HackerInput *textField(QWidget *dialog, const char *name) {
    auto *field = new HackerInput(QString(), Theme::terminalGreen, dialog);
    field->setObjectName(QLatin1String(name));
    field->hide();
    return field;
}

} // namespace

// Both flows are built on _state, so it has to be initialised first; that order is set by the
// members' declarations, not by this list.
AuthModal::AuthModal(bool isLogin, QWidget *parent)
    : QWidget(parent)
    , _state(new AuthModalState(
          isLogin ? AuthStep::loginCreds : AuthStep::registerInfo, [this] { return _isOpen(); },
          this))
    , _loginFlow(new LoginFlow(_state))
    , _registrationFlow(new RegistrationFlow(_state))
    , _loginController(textField(this, "identifier"))
    , _passwordController(textField(this, "securityKey"))
    , _codeController(textField(this, "loginCode"))
    , _nameController(textField(this, "firstName"))
    , _surnameController(textField(this, "lastName"))
    , _birthDateController(textField(this, "birthDate"))
    , _telegramController(textField(this, "telegram"))
    , _verifyCodeController(textField(this, "verifyCode")) {
    auto *column = new QWidget;
    _column = new QVBoxLayout(column);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    _header = headingLabel();
    _header->setObjectName(QStringLiteral("heading"));
    _column->addWidget(_header);
    _column->addSpacing(30);
    _errorLine = errorLabel();
    _errorLine->setObjectName(QStringLiteral("errorLine"));
    _column->addWidget(_errorLine);
    // Views are inserted here later, between the error line and the continue link. Heading,
    // spacing and error line take places 0 to 2, so the index is 3; an item added above this line
    // moves it along.
    _viewIndex = _column->count();
    _continueLink =
        new TextLink(QStringLiteral("[ ВОЙТИ БЕЗ СОХРАНЕНИЯ ]"), Theme::amber, linkPixelSize);
    _continueLink->setObjectName(QStringLiteral("continueLink"));
    _continueLink->hide();
    _column->addWidget(_continueLink, 0, Qt::AlignHCenter);
    _column->addSpacing(30);
    connect(_continueLink, &QAbstractButton::clicked, _state,
            &AuthModalState::continueWithoutStoring);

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
    connect(_toggleLink, &QAbstractButton::clicked, _state, &AuthModalState::toggleMode);

    _sizeAnimation = new AnimatedHeight(column, resizeDuration);
    _frame = new BracketContainer(_sizeAnimation, frameWidth, _getAccentColor());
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
    // setWidget() switches the widget's background fill on, so it can only be switched off after
    // that call.
    _frame->setAutoFillBackground(false);
    _scroll->viewport()->installEventFilter(this);
    auto *surface = new QVBoxLayout(this);
    surface->setContentsMargins(0, 0, 0, 0);
    surface->addWidget(_scroll);
    connect(_state, &AuthModalState::stateChanged, this, &AuthModal::_refresh);
    connect(_state, &AuthModalState::loginCompleted, this, &AuthModal::_leaveForConsole);
    _refresh();
    // The scroll area does not resize its widget by default, so the frame gets its size by hand:
    // here once the first refresh has set up the opening step, and in eventFilter() afterwards.
    _frame->resize(_frame->sizeHint());
}

QColor AuthModal::_getAccentColor() const {
    switch (_state->currentStep()) {
    case AuthStep::loginCreds:
        return Theme::terminalGreen;
    case AuthStep::registerInfo:
        return Theme::cyan;
    case AuthStep::login2FA:
    case AuthStep::registerQR:
    default:
        return Theme::amber;
    }
}

QWidget *AuthModal::_buildHeader() {
    const AuthStep step = _state->currentStep();
    const bool login = step == AuthStep::loginCreds || step == AuthStep::login2FA;
    _header->setText(login ? QStringLiteral("АВТОРИЗАЦИЯ") : QStringLiteral("РЕГИСТРАЦИЯ"));
    Labels::setTextColor(_header, _getAccentColor());
    return _header;
}

QWidget *AuthModal::_buildError() {
    _errorLine->setText(QStringLiteral(">> ") + _state->errorMessage().value_or(QString()));
    return _errorLine;
}

// The code and QR steps hide the whole footer, so neither cancelling nor switching mode is offered
// there.
QWidget *AuthModal::_buildFooter() {
    const AuthStep step = _state->currentStep();
    const bool hasFooter = step == AuthStep::loginCreds || step == AuthStep::registerInfo;
    _footer->setVisible(hasFooter);
    _toggleLink->setText(step == AuthStep::loginCreds ? QStringLiteral("НЕТ ДОСТУПА? [ ЗАПРОС ]")
                                                      : QStringLiteral("ЕСТЬ ДОСТУП? [ ВХОД ]"));
    // The two captions differ in width, so the layout has to measure the link again.
    _toggleLink->updateGeometry();
    return _footer;
}

void AuthModal::_refresh() {
    _frame->setColor(_getAccentColor());
    _buildHeader();
    _errorLine->setVisible(_state->errorMessage().has_value());
    if (_state->errorMessage())
        _buildError();
    // The current view is fetched before the loop, which hides the other views and skips those
    // without a widget yet.
    QWidget *current = _currentView();
    for (const StepView *view :
         {&_loginCredsView, &_login2FAView, &_registerInfoView, &_registerQRView})
        if (view->widget)
            view->widget->setVisible(view->widget == current);
    // Offered only while a finished log-in is still unstored, and withdrawn while work is in
    // progress.
    _continueLink->setVisible(_state->hasUnstoredLogin() && !_state->isLoading());
    _buildFooter();

    const AuthStep step = _state->currentStep();
    const StepView &view = _stepView(step);
    // The retry caption is borrowed for as long as the log-in stays unstored; view.caption, saved
    // by _addAction(), then brings the button's own text back.
    view.button->setText(_state->hasUnstoredLogin() ? retryStoreCaption : view.caption);
    _chainFocus(view);
    // Focus moves only when the step changes. Moving it on each refresh would pull it out of the
    // field in use, for instance when an error line appears.
    if (_focusedStep != step) {
        _focusedStep = step;
        view.focusOrder.first()->setFocus();
        _scroll->ensureWidgetVisible(view.focusOrder.first());
    }
}

QWidget *AuthModal::_currentView() {
    switch (_state->currentStep()) {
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

// Unlike _currentView(), this calls none of the view functions, so the record's widget and button
// can still be null for a step that has not been shown.
AuthModal::StepView &AuthModal::_stepView(AuthStep step) {
    switch (step) {
    case AuthStep::loginCreds:
        return _loginCredsView;
    case AuthStep::login2FA:
        return _login2FAView;
    case AuthStep::registerInfo:
        return _registerInfoView;
    case AuthStep::registerQR:
    default:
        return _registerQRView;
    }
}

// The insertion index is fixed, so a newer view lands above the older ones. That order never
// shows, because _refresh() leaves only the current view visible.
void AuthModal::_beginView(StepView &view) {
    view.widget = new QWidget;
    view.column = new QVBoxLayout(view.widget);
    view.column->setContentsMargins(0, 0, 0, 0);
    view.column->setSpacing(0);
    _column->insertWidget(_viewIndex, view.widget);
}

// An empty layout keeps a place in the view for a widget that arrives later, as the shared fields
// do in _placeSharedFields().
QBoxLayout *AuthModal::_addSlot(StepView &view) {
    auto *slot = new QVBoxLayout;
    slot->setContentsMargins(0, 0, 0, 0);
    view.column->addLayout(slot);
    return slot;
}

// Records the button that _refresh(), _showBusyState() and _runStepAction() work on. The button
// goes to the end of focusOrder, so a field meant to precede it for Tab must be in the list
// already.
void AuthModal::_addAction(StepView &view, HackerButton *button, BusyIndicator *busy,
                           StepAction action) {
    view.button = button;
    view.caption = button->text();
    // While a completed log-in waits for its token to be stored, the button retries the store
    // instead of asking the service again.
    connect(button, &QAbstractButton::clicked, this, [this, action] {
        if (_state->hasUnstoredLogin())
            runDetached(_state->retryTokenStore());
        else
            (this->*action)();
    });
    view.busy = busy;
    // A click leaves the focus in the field; the keyboard still reaches the button with Tab.
    button->setFocusPolicy(Qt::TabFocus);
    view.column->addWidget(button);
    if (busy) {
        const bool circle = busy->shape() == BusyIndicator::Shape::circle;
        // A circle keeps to the middle at its own size; another shape gets no alignment and may
        // fill the width.
        view.column->addWidget(busy, 0, circle ? Qt::AlignHCenter : Qt::Alignment());
        busy->hide();
    }
    view.focusOrder << button;
}

// Shows either the button or the indicator, never both. The hidden button is also what makes
// _runStepAction() ignore Enter during loading. A view without an indicator keeps its button.
void AuthModal::_showBusyState(StepView &view) {
    if (!view.busy)
        return;
    view.busy->setVisible(_state->isLoading());
    view.button->setVisible(!_state->isLoading());
}

// Brings the identifier and key fields into this view. They are the same widgets in both views, so
// typed text survives a switch of mode, while colour and labels are set anew for the step.
void AuthModal::_placeSharedFields(StepView &view, const QColor &accent,
                                   const QString &identifierLabel) {
    const std::pair<HackerInput *, QBoxLayout *> places[] = {
        {_loginController, view.identifierSlot}, {_passwordController, view.keySlot}};
    for (const auto &[field, slot] : places) {
        // A field already in its slot is left alone, so a repeated call for the same step does not
        // disturb its focus.
        if (slot->indexOf(field) < 0) {
            // The field leaves its old slot before it joins the new one. A view not built yet has
            // null slots, and removeWidget() changes nothing in a slot that does not hold the
            // field.
            for (const StepView *other : {&_loginCredsView, &_registerInfoView})
                for (QBoxLayout *otherSlot : {other->identifierSlot, other->keySlot})
                    if (otherSlot)
                        otherSlot->removeWidget(field);
            slot->addWidget(field);
            // textField() hid the field at creation, and changing a widget's parent hides it too.
            field->show();
        }
        field->setColor(accent);
    }
    _loginController->setLabel(identifierLabel);
    _loginController->setPassword(false);
    _passwordController->setLabel(QStringLiteral("> SECURITY_KEY:"));
    _passwordController->setPassword(true);
}

// Lines up the step's widgets and then the three links, both for Qt's tab order and for
// focusNextPrevChild(). Hidden links stay in the list, since their visibility is checked at each
// Tab press.
void AuthModal::_chainFocus(const StepView &view) {
    QList<QWidget *> chain;
    // A proxy stands in for its widget because it is what really receives the focus;
    // focusNextPrevChild() could not find the focused widget in the list otherwise.
    for (QWidget *widget : view.focusOrder)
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
    if (!_isOpen())
        return;
    const StepView &view = _stepView(_state->currentStep());
    // Going through click() keeps the retry choice made in _addAction(). Visibility is asked
    // relative to the view, so only hiding within the view counts.
    if (view.button && view.button->isVisibleTo(view.widget))
        view.button->click();
}

bool AuthModal::_isOpen() const {
    return ScreenHost::isOpenDialog(this);
}

// After a registration the one-time code and the key are wiped from their fields; a plain log-in
// leaves the fields as they are. The signal comes last because its receiver closes the dialog.
void AuthModal::_leaveForConsole(const ConsoleProfile &console, Welcome welcome) {
    if (welcome == Welcome::registration) {
        _verifyCodeController->setText(QString());
        _passwordController->setText(QString());
    }
    emit loginCompleted(console, welcome);
}
