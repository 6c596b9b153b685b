#pragma once

#include <QString>

// The input filters of the registration form. Both look only at the proposed text; the field
// puts the cursor at the end of what they return.

// A birth date as DD.MM.YYYY: the first eight digits of the proposal, with a dot before the
// third and the fifth digit, so a dot shows only once a digit follows it.
struct DateFormatter {
    QString operator()(const QString &previous, const QString &proposed) const;
};

// A Telegram handle: "@" followed by the Latin letters, digits and "_" of the proposal (after
// its leading "@", if any). An emptied field shows "@" alone; no length limit.
struct TelegramFormatter {
    QString operator()(const QString &previous, const QString &proposed) const;
};
