#pragma once

#include <QValidator>

#include <optional>

#include "core/input_filter.h"

class QLineEdit;

// Runs a line edit's input filters inside Qt's own validation step, so that an edit is filtered
// before the line edit takes it: its textChanged() and textEdited() only ever carry filtered
// values. The previous value is the text the line edit held before the edit.
class InputFilterValidator : public QValidator {
public:
    // Watches `edit` for its accepted value and installs itself as its validator.
    explicit InputFilterValidator(QLineEdit *edit);

    void setFilters(InputFilterList filters) { _filters = std::move(filters); }

    // Sets the text from code, past the filters.
    void setTextUnfiltered(const QString &text);

    State validate(QString &input, int &cursor) const override;

private:
    QLineEdit *_edit;
    InputFilterList _filters;
    QString _accepted;
    bool _bypass = false;
    mutable std::optional<QString> _justFiltered; // Qt validates a replaced text once more
};
