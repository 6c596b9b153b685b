#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <optional>

#include "core/auth_flow.h"

class LoginCompletion;
struct ApiResult;
struct Services;

// The log-in with identifier and security key and, when the service demands it, the six-digit
// one-time code. A successful log-in goes on to the dialog's common end of every log-in.
class LoginFlow : public AuthFlow {
    Q_OBJECT
public:
    // The log-in asks the services' client; they outlive the flow.
    LoginFlow(Services &services, LoginCompletion *completion, std::function<bool()> isOpen,
              QObject *parent = nullptr);

    // The texts as typed; identifier and key are sent again with the code.
    QCoro::Task<> submitCredentials(QString identifier, QString securityKey);
    QCoro::Task<> submitCode(QString identifier, QString securityKey, QString code);

signals:
    // The service wants the one-time code before it lets the operator in.
    void codeDemanded();
    // The service's answer to a request has been dealt with, also when the dialog closed while
    // it was on its way (and so the answer changed nothing).
    void answered();

private:
    using AnswerApplier = void (LoginFlow::*)(const ApiResult &);

    // Both requests alike: the log-in sent, a success handed on, the answer applied by `apply`.
    QCoro::Task<> _logIn(QString identifier, QString securityKey, std::optional<QString> code,
                         AnswerApplier apply);
    void _applyCredentialsAnswer(const ApiResult &result);
    void _applyCodeAnswer(const ApiResult &result);

    Services &_services;
    QPointer<LoginCompletion> _completion;
};
