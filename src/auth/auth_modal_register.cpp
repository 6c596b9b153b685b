// The registration form of the dialog.
#include "auth/auth_modal.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/age_check.h"
#include "core/local_clock.h"
#include "core/registration_formatters.h"
#include "kit/busy_indicator.h"
#include "kit/hacker_button.h"
#include "kit/hacker_input.h"
#include "kit/theme.h"
#include "services/api_service.h"

namespace {

constexpr int rowGap = 15;

// Two fields of equal width side by side, tops aligned.
QHBoxLayout *pairOfFields(HackerInput *left, HackerInput *right) {
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(rowGap);
    for (HackerInput *field : {left, right}) {
        row->addWidget(field, 1, Qt::AlignTop);
        field->show();
    }
    return row;
}

// The form's filters leave the cursor at the end of what they return.
void keepCursorAtEnd(HackerInput *field) {
    QObject::connect(field, &HackerInput::textEdited, field->lineEdit(),
                     [edit = field->lineEdit()] { edit->end(false); });
}

} // namespace

QWidget *AuthModal::_viewRegisterInfo() {
    StepView &view = _registerInfoView;
    if (!view.widget) {
        _beginView(view);
        _nameController->setLabel(QStringLiteral("> NAME:"));
        _surnameController->setLabel(QStringLiteral("> SURNAME:"));
        _birthDateController->setLabel(QStringLiteral("> BIRTH_DATE:"));
        _birthDateController->setHint(QStringLiteral("ДД.ММ.ГГГГ"));
        _birthDateController->setFilters({DateFormatter()});
        _telegramController->setLabel(QStringLiteral("> TELEGRAM:"));
        _telegramController->setHint(QStringLiteral("@username"));
        _telegramController->setFilters({TelegramFormatter()});
        for (HackerInput *field :
             {_nameController, _surnameController, _birthDateController, _telegramController})
            field->setColor(Theme::cyan);
        keepCursorAtEnd(_birthDateController);
        keepCursorAtEnd(_telegramController);

        view.identifierSlot = _addSlot(view);
        view.column->addSpacing(rowGap);
        view.column->addLayout(pairOfFields(_nameController, _surnameController));
        view.column->addSpacing(rowGap);
        view.column->addLayout(pairOfFields(_birthDateController, _telegramController));
        view.column->addSpacing(rowGap);
        view.keySlot = _addSlot(view);
        view.column->addSpacing(30);
        view.focusOrder = {_loginController,     _nameController,     _surnameController,
                           _birthDateController, _telegramController, _passwordController};
        auto *button = new HackerButton(QStringLiteral("[ РЕГИСТРАЦИЯ В ЯДРЕ ]"), Theme::cyan,
                                        HackerButton::infinity);
        _addAction(view, button, new BusyIndicator(BusyIndicator::Shape::bar, Theme::cyan),
                   &AuthModal::_handleRegisterStep1);
    }
    _placeSharedFields(view, Theme::cyan, QStringLiteral("> NEW_IDENTIFIER:"));
    _birthDateController->setErrorText(_dateError.value_or(QString()));
    _showBusyState(view);
    return view.widget;
}

bool AuthModal::_validateAge() {
    const std::optional<QString> refusal =
        AgeCheck::refusal(_birthDateController->text(), LocalClock::today());
    _setState([&] { _dateError = refusal; });
    return !refusal;
}

QCoro::Task<> AuthModal::_handleRegisterStep1() {
    if (!_validateAge())
        co_return;
    if (_loginController->text().isEmpty() || _nameController->text().isEmpty() ||
        _passwordController->text().isEmpty()) {
        _setState([this] { _errorMessage = QStringLiteral("ЗАПОЛНИТЕ ВСЕ ПОЛЯ СИСТЕМЫ"); });
        co_return;
    }
    _beginRequest();
    QPointer<AuthModal> self(this);
    const OrderedJsonFields form{
        {QStringLiteral("login"), _loginController->text().trimmed().toLower()},
        {QStringLiteral("password"), _passwordController->text()},
        {QStringLiteral("first_name"), _nameController->text().trimmed()},
        {QStringLiteral("last_name"), _surnameController->text().trimmed()},
        {QStringLiteral("birth_date"), _birthDateController->text()},
        {QStringLiteral("telegram"), _telegramController->text().trimmed()},
    };
    const ApiResult result = co_await ApiService::registerUser(form);
    if (!self || !self->_isOpen())
        co_return;
    _setState([&] {
        const QJsonValue uri = result.data.toObject().value(QStringLiteral("totp_uri"));
        if (!result.success)
            _errorMessage = _failureText(result, QStringLiteral("ОШИБКА РЕГИСТРАЦИИ"));
        else if (!result.data.isObject() || !(uri.isString() || uri.isNull() || uri.isUndefined()))
            _errorMessage = QStringLiteral("СЕРВЕР НЕ ОТВЕЧАЕТ");
        else {
            _totpUri = uri.toString();
            _currentStep = AuthStep::registerQR;
        }
        _isLoading = false;
    });
}
