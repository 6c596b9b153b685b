// The registration form of the dialog.
#include "auth/auth_modal.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/detached_task.h"
#include "core/registration_flow.h"
#include "core/registration_formatters.h"
#include "kit/busy_indicator.h"
#include "kit/hacker_button.h"
#include "kit/hacker_input.h"
#include "kit/theme.h"

namespace {

// Used both between the two fields of a pair and between the rows of the form, so one change moves
// both.
constexpr int rowGap = 15;

// Two fields of equal width side by side, tops aligned.
QHBoxLayout *pairOfFields(HackerInput *left, HackerInput *right) {
    // The row starts without a parent and is adopted by the column through addLayout. Equal
    // stretch factors share what the gap leaves: in a row 415 wide, each field gets (415 - 15) / 2
    // = 200, as long as its minimum width allows it.
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(rowGap);
    for (HackerInput *field : {left, right}) {
        // Top alignment keeps a field in place when its neighbour becomes taller, instead of
        // centring or stretching it in the row.
        row->addWidget(field, 1, Qt::AlignTop);
        field->show();
    }
    return row;
}

// The form's filters leave the cursor at the end of what they return.
void keepCursorAtEnd(HackerInput *field) {
    // The line edit is also the connection's context object, so the connection ends with it and
    // the captured pointer cannot outlive its target. Passing false moves the cursor without
    // selecting text. An edit in the middle of the text therefore also sends the cursor to the
    // end.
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
        // Connected inside the build block; on every call, the connections would pile up with each
        // redraw.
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
        // Follows the layout: the identifier from the upper slot, each pair from left to right,
        // then the key from the lower slot. A field moved in the column has to move here too.
        view.focusOrder = {_loginController,     _nameController,     _surnameController,
                           _birthDateController, _telegramController, _passwordController};
        auto *button = new HackerButton(QStringLiteral("[ РЕГИСТРАЦИЯ В ЯДРЕ ]"), Theme::cyan,
                                        HackerButton::infinity);
        _addAction(view, button, new BusyIndicator(BusyIndicator::Shape::bar, Theme::cyan),
                   &AuthModal::_handleRegisterStep1);
    }
    // Needed on every call, since the log-in view gives the same two fields its own colour and the
    // label "> IDENTIFIER:". Coming back from there, the form has to claim them again.
    _placeSharedFields(view, Theme::cyan, QStringLiteral("> NEW_IDENTIFIER:"));
    // With no date error in the state this sets an empty text, which is how an earlier message
    // disappears once the state drops it.
    _birthDateController->setErrorText(_state->dateError().value_or(QString()));
    _showBusyState(view);
    return view.widget;
}

void AuthModal::_handleRegisterStep1() {
    // The texts go out as they stand in the fields, with no check here. Designated initialisers
    // must keep the order in which the struct declares its members.
    runDetached(_registrationFlow->submitForm({
        .identifier = _loginController->text(),
        .securityKey = _passwordController->text(),
        .firstName = _nameController->text(),
        .lastName = _surnameController->text(),
        .birthDate = _birthDateController->text(),
        .telegram = _telegramController->text(),
    }));
}
