#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <optional>

#include "core/auth_flow.h"

class LoginCompletion;
struct Services;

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
// first confirmed code logs the new operator in through the dialog's common end of a log-in.
class RegistrationFlow : public AuthFlow {
    Q_OBJECT
public:
    // The registration asks the services' client; they outlive the flow.
    RegistrationFlow(Services &services, LoginCompletion *completion, std::function<bool()> isOpen,
                     QObject *parent = nullptr);

    // Why the birth date was refused, shown beside it; none once it passed.
    std::optional<QString> dateError() const { return _dateError; }
    // The enrolment link of the accepted form, "" until then or when the service sent none.
    QString totpUri() const { return _totpUri; }

    QCoro::Task<> submitForm(RegistrationForm form);
    // `identifier` is the one the form was sent with, as the operator typed it.
    QCoro::Task<> verifyCode(QString identifier, QString code);

signals:
    // The service accepted the form: the enrolment follows, with totpUri().
    void registered();

private:
    // Sets or clears the birth date's error; whether the operator is old enough.
    bool _validateAge(const QString &birthDate);

    Services &_services;
    QPointer<LoginCompletion> _completion;
    std::optional<QString> _dateError;
    QString _totpUri;
};
