#pragma once

#include <QList>
#include <QString>

#include <functional>

// What a text field holds after an edit is decided by its filters. A filter receives the value
// before the edit and the value the edit proposes, and returns the value the field takes.
using InputFilter = std::function<QString(const QString &previous, const QString &proposed)>;
using InputFilterList = QList<InputFilter>;

// Runs the filters in list order; each sees the same previous value and the previous filter's
// result as its proposal.
QString applyInputFilters(const InputFilterList &filters, const QString &previous,
                          const QString &proposed);

// Keeps only the ASCII digits 0-9 of the proposal.
QString digitsOnly(const QString &previous, const QString &proposed);

// At most `maximum` characters (user-perceived characters, so an emoji is never split). A
// proposal that is too long is refused when the field was already full, else cut to the limit.
InputFilter maxLength(int maximum);

// The number of user-perceived characters (grapheme clusters) of a text.
qsizetype characterCount(const QString &text);
