// The log-in steps of the dialog.
#include "auth/auth_modal.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/detached_task.h"
#include "core/input_filter.h"
#include "kit/busy_indicator.h"
#include "kit/hacker_button.h"
#include "kit/hacker_input.h"
#include "kit/icons.h"
#include "kit/labels.h"
#include "kit/theme.h"
#include "services/api_service.h"

namespace {

const QString secondFactorDemand = QStringLiteral("ТРЕБУЕТСЯ КОД 2FA");

} // namespace

QWidget *AuthModal::_viewLoginCreds() {
    StepView &view = _loginCredsView;
    if (!view.widget) {
        _beginView(view);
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
        _codeController->setFilters({digitsOnly, maxLength(6)});
        view.column->addWidget(_codeController);
        _codeController->show();
        view.column->addSpacing(30);
        view.focusOrder = {_codeController};
        auto *button = new HackerButton(QStringLiteral("[ ПОДТВЕРДИТЬ СИГНАТУРУ ]"), Theme::amber,
                                        HackerButton::infinity);
        _addAction(view, button, new BusyIndicator(BusyIndicator::Shape::circle, Theme::amber),
                   &AuthModal::_handleLoginStep2);
    }
    _showBusyState(view);
    return view.widget;
}

QCoro::Task<> AuthModal::_handleLoginStep1() {
    if (_loginController->text().isEmpty() || _passwordController->text().isEmpty()) {
        _setState([this] { _errorMessage = QStringLiteral("КЛЮЧИ ДОСТУПА НЕ ВВЕДЕНЫ"); });
        co_return;
    }
    _beginRequest();
    QPointer<AuthModal> self(this);
    const ApiResult result = co_await ApiService::login(
        _loginController->text().trimmed().toLower(), _passwordController->text());
    if (result.success && result.data.isObject())
        runDetached(_finalizeLogin(self, result.data.toObject()));
    if (!self || !self->_isOpen())
        co_return;
    _setState([&] {
        if (!result.success && result.error == QJsonValue(secondFactorDemand))
            _currentStep = AuthStep::login2FA;
        else if (!result.success)
            _errorMessage = _failureText(result, QStringLiteral("ОТКАЗ"));
        else if (!result.data.isObject())
            _errorMessage = QStringLiteral("КРИТИЧЕСКАЯ ОШИБКА СЕТИ");
        _isLoading = false;
    });
}

QCoro::Task<> AuthModal::_handleLoginStep2() {
    if (_codeController->text().size() < 6)
        co_return;
    _beginRequest();
    QPointer<AuthModal> self(this);
    const ApiResult result =
        co_await ApiService::login(_loginController->text().trimmed().toLower(),
                                   _passwordController->text(), _codeController->text().trimmed());
    if (result.success && result.data.isObject())
        runDetached(_finalizeLogin(self, result.data.toObject()));
    if (!self || !self->_isOpen())
        co_return;
    _setState([&] {
        if (!result.success)
            _errorMessage = _failureText(result, QStringLiteral("КОД НЕВЕРЕН"));
        else if (!result.data.isObject())
            _errorMessage = QStringLiteral("ПОТЕРЯ СВЯЗИ");
        _isLoading = false;
    });
}
