#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>

class HoldController;
struct Services;

// Accepting the legal contract by holding a control. While the operator holds, the hold's value
// runs towards 1, and back towards 0 when they let go; at the signing threshold the acceptance
// for the operator goes to the service. A refused or failed acceptance is tried once more at
// once, and that is all for one hold; a confirmed one makes the contract accepted for as long as
// this object lives. Nobody else is told.
class ContractSigning : public QObject {
    Q_OBJECT
public:
    static constexpr double signingThreshold = 0.98;
    static constexpr int attemptsPerHold = 2;

    // Whether the view that shows the signing is still on screen. While it is not, hold values
    // are ignored and late answers change nothing. Without one, the view counts as shown.
    using ViewShownCheck = std::function<bool()>;

    // `token` is the session's log-in token: it proves to the service who signs.
    ContractSigning(Services &services, QString username, QString token, bool legalAccepted,
                    ViewShownCheck isViewShown = {}, QObject *parent = nullptr);

    bool isAccepted() const { return _isAccepted; }
    bool isSigning() const { return _isSigning; }
    double holdProgress() const { return _holdProgress; }
    HoldController *holdController() const { return _holdController; }

    // The operator's hold on the control begins or ends; ignored while signing or once accepted.
    void startHold();
    void endHold();

signals:
    // Accepted, signing or the hold's progress changed.
    void stateChanged();

private:
    void _onHoldValue(double value);
    QCoro::Task<> _signContract();
    void _afterFailedAttempt();
    void _retrySigning();
    bool _isViewShown() const;

    Services &_services;
    const QString _username;
    const QString _token;
    const ViewShownCheck _viewShownCheck;
    bool _isAccepted;
    bool _isSigning = false;
    int _attemptsThisHold = 0;
    double _holdProgress = 0;
    HoldController *_holdController;
};
