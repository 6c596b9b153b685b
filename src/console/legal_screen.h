#pragma once

#include <QCoroTask>
#include <QWidget>

class HoldController;
class HoldToSignButton;
class LegalSection;
class QScrollArea;
class WarningBanner;

// The legal contract module: twelve clauses in a scrolling panel, the pulsing warning while the
// contract is not accepted, and the hold-to-sign button. Holding the button until its fill
// reaches 98% sends the acceptance for the operator to the service; a confirmed acceptance shows
// the contract as active for as long as this view lives. The console is not told.
class LegalScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr double signingThreshold = 0.98;
    // A refused acceptance is tried once more, and that is all for one hold.
    static constexpr int attemptsPerHold = 2;

    LegalScreen(QString username, bool legalAccepted, QWidget *parent = nullptr);

    bool isAccepted() const { return _isAccepted; }
    bool isSigning() const { return _isSigning; }
    double holdProgress() const { return _holdProgress; }

    HoldController *holdController() const { return _hold; }
    HoldToSignButton *button() const { return _button; }
    WarningBanner *banner() const { return _banner; }
    QScrollArea *clauseArea() const { return _scrollArea; }

private:
    LegalSection *_legalSection(const QString &heading, const QString &body);
    QWidget *_buildPanel();
    HoldToSignButton *_buildInteractiveButton();

    void _onHoldValue(double value);
    void _onHoldStarted();
    void _onHoldEnded();
    QCoro::Task<> _signContract();
    void _afterFailedAttempt();
    void _retrySigning();
    bool _isOnScreen() const;
    void _refresh();

    const QString _username;
    bool _isAccepted;
    bool _isSigning = false;
    int _attemptsThisHold = 0;
    double _holdProgress = 0;
    HoldController *_hold = nullptr;
    HoldToSignButton *_button = nullptr;
    WarningBanner *_banner = nullptr;
    QScrollArea *_scrollArea = nullptr;
};
