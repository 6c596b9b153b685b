#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

class AuthModalState;

// The registration form's texts as typed (the date and handle fields already keep their own
// shapes while the operator types).
struct RegistrationForm {
    QString identifier;
    QString securityKey;
    QString firstName;
    QString lastName;
    QString birthDate;
    QString telegram;
};

// The registration of a new identifier: the form checked and sent, then the QR enrolment, whose
// first confirmed code logs the new operator in through the dialog's shared state. A child of
// that state, so it never outlives what it writes.
class RegistrationFlow : public QObject {
    Q_OBJECT
public:
    explicit RegistrationFlow(AuthModalState *state);

    QCoro::Task<> submitForm(RegistrationForm form);
    // `identifier` is the one the form was sent with, as the operator typed it.
    QCoro::Task<> verifyCode(QString identifier, QString code);

private:
    // Sets or clears the birth date's error; whether the operator is old enough.
    bool _validateAge(const QString &birthDate);

    AuthModalState *_state;
};
