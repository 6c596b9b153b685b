/*
 * Lays out the registration form and passes its contents to the registration flow. Four fields
 * belong to this view; the identifier and the security key are shared inputs, for which the
 * constructor reserves slots that refresh() fills. The button's callback reads all six texts and
 * starts submitForm() as a detached task. The answer does not come back through that call: a date
 * error is read from the flow at the next refresh().
 */
#include "auth/register_info_view.h"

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

constexpr int rowGap = 15;

HackerInput *formField(const QString &label, const char *name) {
    auto *field = new HackerInput(label, Theme::cyan);
    field->setObjectName(QLatin1String(name));
    return field;
}

// Two fields of equal width side by side, tops aligned.
QHBoxLayout *pairOfFields(HackerInput *left, HackerInput *right) {
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(rowGap);
    // Equal stretch factors split the width evenly, and the top alignment keeps the labels level
    // should one field be taller than its neighbour.
    for (HackerInput *field : {left, right})
        row->addWidget(field, 1, Qt::AlignTop);
    return row;
}

// The form's filters leave the cursor at the end of what they return.
void keepCursorAtEnd(HackerInput *field) {
    // The line edit is the connection's context, so the captured pointer is not used after the
    // edit is gone. end(false) moves the cursor without extending a selection.
    QObject::connect(field, &HackerInput::textEdited, field->lineEdit(),
                     [edit = field->lineEdit()] { edit->end(false); });
}

} // namespace

RegisterInfoView::RegisterInfoView(RegistrationFlow *flow, SharedFields shared, QWidget *parent)
    : AuthStepView(QStringLiteral("РЕГИСТРАЦИЯ"), Theme::cyan, shared, parent)
    , _flow(flow)
    , _nameController(formField(QStringLiteral("> NAME:"), "firstName"))
    , _surnameController(formField(QStringLiteral("> SURNAME:"), "lastName"))
    , _birthDateController(formField(QStringLiteral("> BIRTH_DATE:"), "birthDate"))
    , _telegramController(formField(QStringLiteral("> TELEGRAM:"), "telegram")) {
    _birthDateController->setHint(QStringLiteral("ДД.ММ.ГГГГ"));
    _birthDateController->setFilters({DateFormatter()});
    _telegramController->setHint(QStringLiteral("@username"));
    _telegramController->setFilters({TelegramFormatter()});
    // Only the two fields with formatters need this. An edit in the middle of their text also
    // sends the cursor to the end.
    keepCursorAtEnd(_birthDateController);
    keepCursorAtEnd(_telegramController);

    _identifierSlot = _addSlot();
    _content()->addSpacing(rowGap);
    _content()->addLayout(pairOfFields(_nameController, _surnameController));
    _content()->addSpacing(rowGap);
    _content()->addLayout(pairOfFields(_birthDateController, _telegramController));
    _content()->addSpacing(rowGap);
    _keySlot = _addSlot();
    _content()->addSpacing(30);
    // The fields are listed in the form's visual order, row by row, with the shared ones first and
    // last.
    _addButton(new HackerButton(QStringLiteral("[ РЕГИСТРАЦИЯ В ЯДРЕ ]"), Theme::cyan,
                                HackerButton::infinity),
               new BusyIndicator(BusyIndicator::Shape::bar, Theme::cyan),
               [this] { _handleRegisterStep1(); },
               {shared.identifier, _nameController, _surnameController, _birthDateController,
                _telegramController, shared.securityKey});
}

void RegisterInfoView::refresh() {
    _placeSharedFields(_identifierSlot, _keySlot, QStringLiteral("> NEW_IDENTIFIER:"));
    // No error becomes an empty text, so a refresh replaces the message that an earlier one set.
    _birthDateController->setErrorText(_flow->dateError().value_or(QString()));
}

void RegisterInfoView::_handleRegisterStep1() {
    // The texts are read at the click and passed on as they stand; this view makes no check of its
    // own.
    runDetached(_flow->submitForm({
        .identifier = _shared.identifier->text(),
        .securityKey = _shared.securityKey->text(),
        .firstName = _nameController->text(),
        .lastName = _surnameController->text(),
        .birthDate = _birthDateController->text(),
        .telegram = _telegramController->text(),
    }));
}
