// The log-in steps of the dialog.
#include "auth/auth_modal.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/detached_task.h"
#include "core/input_filter.h"
#include "core/login_flow.h"
#include "kit/busy_indicator.h"
#include "kit/hacker_button.h"
#include "kit/hacker_input.h"
#include "kit/icons.h"
#include "kit/labels.h"
#include "kit/theme.h"

// The block under the guard runs on the first call only, so the widgets are built and the action
// attached once. What follows the block runs on every call and is the place for anything that
// depends on the state.
QWidget *AuthModal::_viewLoginCreds() {
    StepView &view = _loginCredsView;
    if (!view.widget) {
        _beginView(view);
        // Both slots stay empty here. The registration form may hold the two shared fields at any
        // moment, so they are fetched by _placeSharedFields below on each call, not added once
        // while building.
        view.identifierSlot = _addSlot(view);
        view.column->addSpacing(20);
        view.keySlot = _addSlot(view);
        view.column->addSpacing(30);
        view.focusOrder = {_loginController, _passwordController};
        auto *button = new HackerButton(QStringLiteral("[ ИНИЦИАЛИЗАЦИЯ ]"), Theme::terminalGreen,
                                        HackerButton::infinity);
        _addAction(view, button, new BusyIndicator(BusyIndicator::Shape::bar, Theme::terminalGreen),
                   &AuthModal::_handleLoginStep1);
    }
    _placeSharedFields(view, Theme::terminalGreen, QStringLiteral("> IDENTIFIER:"));
    _showBusyState(view);
    return view.widget;
}

QWidget *AuthModal::_viewLogin2FA() {
    StepView &view = _login2FAView;
    if (!view.widget) {
        _beginView(view);
        view.column->addWidget(
            Labels::centred(Icons::text(Icons::oneTimeCode), Icons::font(50), Theme::amber));
        view.column->addSpacing(20);
        _codeController->setLabel(QStringLiteral("> ВВЕДИТЕ 6-ЗНАЧНЫЙ КОД (2FA):"));
        _codeController->setColor(Theme::amber);
        _codeController->setFilters({digitsOnly, maxLength(oneTimeCodeLength)});
        view.column->addWidget(_codeController);
        // The code field is a member that this view only takes into its column; show() clears any
        // hidden state it had before.
        _codeController->show();
        view.column->addSpacing(30);
        view.focusOrder = {_codeController};
        auto *button = new HackerButton(QStringLiteral("[ ПОДТВЕРДИТЬ СИГНАТУРУ ]"), Theme::amber,
                                        HackerButton::infinity);
        _addAction(view, button, new BusyIndicator(BusyIndicator::Shape::circle, Theme::amber),
                   &AuthModal::_handleLoginStep2);
    }
    // This step shows neither shared field, so there is nothing to place and only the busy state
    // needs refreshing.
    _showBusyState(view);
    return view.widget;
}

void AuthModal::_handleLoginStep1() {
    // Nothing is returned or awaited here: the task runs detached, and its outcome reaches the
    // dialog through the state that the flow writes.
    runDetached(
        _loginFlow->submitCredentials(_loginController->text(), _passwordController->text()));
}

void AuthModal::_handleLoginStep2() {
    // Identifier and key are sent again with the code. They are read from fields this step does
    // not show, so clearing those fields between the two steps would submit empty credentials.
    runDetached(_loginFlow->submitCode(_loginController->text(), _passwordController->text(),
                                       _codeController->text()));
}
