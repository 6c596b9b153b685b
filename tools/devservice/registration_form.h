#pragma once

#include <QDate>
#include <QString>

// The fields of a registration, as the client sends them.
struct RegistrationForm {
    QString login;
    QString password;
    QString firstName;
    QString lastName;
    QString birthDate; // DD.MM.YYYY
    QString telegram;  // "" or "@" and the handle
};

// Identifiers are compared without surrounding blanks and in small letters.
QString normalisedLogin(const QString &login);
// Whether a normalised identifier has the form every registered one has.
bool wellFormedLogin(const QString &login);

// The refusal text for the first field that breaks the rules, or an empty text when the form
// is acceptable on the given day. Expects login already normalised and names trimmed.
QString registrationError(const RegistrationForm &form, const QDate &today);
