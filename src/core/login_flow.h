#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

class AuthModalState;
struct ApiResult;

// The log-in with identifier and security key and, when the service demands it, the six-digit
// one-time code. It writes the dialog's shared state and hands a successful log-in to the state's
// common end. A child of that state, so it never outlives what it writes.
class LoginFlow : public QObject {
    Q_OBJECT
public:
    explicit LoginFlow(AuthModalState *state);

    // The texts as typed; identifier and key are sent again with the code.
    QCoro::Task<> submitCredentials(QString identifier, QString securityKey);
    QCoro::Task<> submitCode(QString identifier, QString securityKey, QString code);

signals:
    // The service's answer to a request has been dealt with, also when the dialog closed while
    // it was on its way (and so the answer changed nothing).
    void answered();

private:
    void _applyCredentialsAnswer(const ApiResult &result);
    void _applyCodeAnswer(const ApiResult &result);

    AuthModalState *_state;
};
