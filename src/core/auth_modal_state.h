#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

#include "core/auth_step.h"
#include "services/operator_profile.h"

struct ApiResult;

// The length of a one-time code, on the log-in's code step as on the QR step.
inline constexpr int oneTimeCodeLength = 6;

// The identifier as the service knows it: without surrounding blanks, in small letters.
QString identifierAsSent(const QString &typed);

// The state of one opening of the authentication dialog, which its log-in and registration flows
// share: one step, one busy state and one error line whichever flow last wrote them, so that an
// answer applies to whatever step the dialog shows when it arrives. It also does the common end
// of every successful log-in: the token stored, then the console announced.
//
// Every change is one state update: the members change, then stateChanged() is emitted once.
// Once the dialog that shows the state is no longer open, late answers change nothing; a
// completed log-in still stores its token.
class AuthModalState : public QObject {
    Q_OBJECT
public:
    // What a completed log-in shows on its way to the console once its token is stored: a
    // registration announces the new access.
    enum class Welcome { none, registration };
    Q_ENUM(Welcome)

    // `isOpen` tells whether the dialog showing this state is still open.
    AuthModalState(AuthStep firstStep, std::function<bool()> isOpen, QObject *parent = nullptr);

    AuthStep currentStep() const { return _currentStep; }
    bool isLoading() const { return _isLoading; }
    std::optional<QString> errorMessage() const { return _errorMessage; }
    std::optional<QString> dateError() const { return _dateError; }
    QString totpUri() const { return _totpUri; }
    // A completed log-in waits for the operator: its token was refused by the store.
    bool hasUnstoredLogin() const { return _unstoredLogin.has_value(); }
    bool isOpen() const { return _isOpen(); }

    // Between log-in and registration; clears the error line and drops an unstored log-in.
    void toggleMode();
    // The unstored log-in's profile goes to the store again; the service is not asked again.
    QCoro::Task<> retryTokenStore();
    // The unstored log-in goes on to the console for this run only: the next start finds no
    // token and shows the welcome screen.
    void continueWithoutStoring();

    // The flows' state updates.
    void showError(QString message);
    void setDateError(std::optional<QString> refusal);
    // The busy state of an action whose own checks have passed: the error line cleared.
    void beginRequest();
    void endRequest();
    void endRequestWithError(QString message);
    void endRequestAt(AuthStep step);
    // The registration accepted: the QR step shows `totpUri`.
    void endRequestAtEnrolment(QString totpUri);

    // Starts the common end of a successful log-in and does not wait for it. Static, because a
    // log-in that succeeds after the dialog and its state have gone still stores its token.
    static void finishLogin(QPointer<AuthModalState> state, QJsonObject profile,
                            Welcome welcome = Welcome::none);

    // A refusal's error as the error line shows it: as text, in capitals; `fallback` without one.
    static QString failureText(const ApiResult &result, const QString &fallback);

signals:
    void stateChanged();
    void loginCompleted(const ConsoleProfile &console, AuthModalState::Welcome welcome);

private:
    // A log-in that the service completed but whose token the store refused: it waits here while
    // the operator retries the store or goes on to the console without it.
    struct UnstoredLogin {
        QJsonObject profile;
        Welcome welcome;
    };

    static QCoro::Task<> _finalizeLogin(QPointer<AuthModalState> state, QJsonObject profile,
                                        Welcome welcome);
    void _enterConsole(const QJsonObject &profile, Welcome welcome);

    template <typename Change> void _setState(Change &&change) {
        change();
        emit stateChanged();
    }

    std::function<bool()> _isOpen;
    AuthStep _currentStep;
    bool _isLoading = false;
    std::optional<QString> _errorMessage;
    std::optional<QString> _dateError;
    QString _totpUri;
    std::optional<UnstoredLogin> _unstoredLogin;
};
