#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>

#include <optional>

#include "core/auth_flow.h"
#include "services/operator_profile.h"

class SecureStorage;
struct Services;

// The common end of every successful log-in, by key, by one-time code or by a confirmed
// enrolment: the token stored, then the console announced. When the store refuses the token, the
// log-in waits here: the operator may try the store again, or go on to the console for this run
// only. Its busy state is the store being tried again.
class LoginCompletion : public AuthFlow {
    Q_OBJECT
public:
    // What a completed log-in shows on its way to the console: a registration announces the new
    // access.
    enum class Welcome { none, registration };
    Q_ENUM(Welcome)

    // The token goes to the services' store, which outlives the completion.
    LoginCompletion(Services &services, std::function<bool()> isOpen, QObject *parent = nullptr);

    // A completed log-in waits for the operator: its token was refused by the store.
    bool hasUnstoredLogin() const { return _unstoredLogin.has_value(); }

    // Starts the end of a successful log-in and does not wait for it. Static, because a log-in
    // that succeeds after the dialog has gone still stores its token in `storage`.
    static void finish(SecureStorage &storage, QPointer<LoginCompletion> completion,
                       QJsonObject profile, Welcome welcome = Welcome::none);
    // The unstored log-in's profile goes to the store again; the service is not asked again.
    QCoro::Task<> retryTokenStore();
    // The unstored log-in goes on to the console for this run only: the next start finds no
    // token and shows the welcome screen.
    void continueWithoutStoring();
    // The operator turned to the other mode: nothing is left to retry or to go on with.
    void dropUnstoredLogin();

signals:
    void loginCompleted(const ConsoleProfile &console, LoginCompletion::Welcome welcome);

private:
    struct UnstoredLogin {
        QJsonObject profile;
        Welcome welcome;
    };

    static QCoro::Task<> _finalizeLogin(SecureStorage &storage,
                                        QPointer<LoginCompletion> completion, QJsonObject profile,
                                        Welcome welcome);
    void _enterConsole(const QJsonObject &profile, Welcome welcome);

    Services &_services;
    std::optional<UnstoredLogin> _unstoredLogin;
};
