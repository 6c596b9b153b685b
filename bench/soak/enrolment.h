#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

class ApiService;

// An operator registered and confirmed through the client's own calls: the token the service
// issued and the one-time-code secret of the enrolment, or what went wrong.
struct Enrolment {
    QString token;
    QByteArray secret;
    QString error;
};

// Registers LOGIN with KEY at the running service and confirms it with the current code.
QCoro::Task<Enrolment> enrolOperator(const ApiService &api, QString login, QString key);
