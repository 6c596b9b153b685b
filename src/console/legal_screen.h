#pragma once

#include <QWidget>

class ContractSigning;
class HoldToSignButton;
class LegalSection;
class QScrollArea;
class WarningBanner;
struct Services;

// The legal contract module: twelve clauses in a scrolling panel, the pulsing warning while the
// contract is not accepted, and the hold-to-sign button. The button's holds go to the contract
// signing, whose state the view shows; a confirmed acceptance shows the contract as active for
// as long as this view lives. The console is not told.
class LegalScreen : public QWidget {
    Q_OBJECT
public:
    // `token` is the session's log-in token, sent with the acceptance to the services' client.
    LegalScreen(Services &services, QString username, QString token, bool legalAccepted,
                QWidget *parent = nullptr);

    ContractSigning *contractSigning() const { return _contractSigning; }
    HoldToSignButton *button() const { return _button; }
    WarningBanner *banner() const { return _banner; }
    QScrollArea *clauseArea() const { return _scrollArea; }

private:
    LegalSection *_legalSection(const QString &heading, const QString &body);
    QWidget *_buildPanel();
    HoldToSignButton *_buildInteractiveButton();

    void _refresh();

    ContractSigning *_contractSigning;
    HoldToSignButton *_button = nullptr;
    WarningBanner *_banner = nullptr;
    QScrollArea *_scrollArea = nullptr;
};
