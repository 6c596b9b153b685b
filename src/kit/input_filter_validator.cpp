/*
 * Filters edits by rewriting the input during validation, comparing against the last text the line
 * edit held, which textChanged keeps current.
 */
#include "kit/input_filter_validator.h"

#include <QLineEdit>

InputFilterValidator::InputFilterValidator(QLineEdit *edit)
    : QValidator(edit)
    , _edit(edit)
    , _accepted(edit->text()) {
    edit->setValidator(this);
    connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) { _accepted = text; });
}

void InputFilterValidator::setTextUnfiltered(const QString &text) {
    _bypass = true;
    _edit->setText(text);
    _bypass = false;
}

QValidator::State InputFilterValidator::validate(QString &input, int &cursor) const {
    if (_bypass || _filters.isEmpty())
        return Acceptable;
    // This is the second pass over a text rewritten below; filtering it again would compare it
    // with the same old value twice.
    if (_justFiltered == input) {
        _justFiltered.reset();
        return Acceptable;
    }
    const QString value = applyInputFilters(_filters, _accepted, input);
    // Typing "a" into "1234" after the 2 gives "12a34" with the cursor at 3; if the filters drop
    // the letter, it moves to 3 - (5 - 4) = 2.
    if (value != input) {
        // The cursor stays where the edit left it, less what the filters took away before it.
        cursor =
            int(std::clamp<qsizetype>(cursor - (input.size() - value.size()), 0, value.size()));
        input = value;
        _justFiltered = value;
    }
    return Acceptable;
}
