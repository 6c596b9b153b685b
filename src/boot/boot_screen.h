#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QWidget>

#include "services/operator_profile.h"

class QLabel;
class BootProgressBar;

// The first screen: a short pause, the version check with its self-update, then the log-in with
// the token kept from an earlier run. It ends by naming the console of the logged-in operator, or
// the welcome screen.
class BootScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString initialStatus =
        QStringLiteral("[ ИНИЦИАЛИЗАЦИЯ ЯДРА DROVIK OS... ]");

    explicit BootScreen(QWidget *parent = nullptr);

    QString status() const { return _status; }
    double progress() const { return _progress; }
    bool isUpdating() const { return _isUpdating; }

signals:
    // Emitted after every change of status, progress or the updating flag.
    void stateChanged();
    // The token logged the operator in.
    void consoleReady(const ConsoleProfile &console);
    // No token, or one the service refused.
    void welcomeNeeded();

private:
    QCoro::Task<> _bootSequence();
    QCoro::Task<> _checkForUpdates();
    QCoro::Task<> _runUpdateSequence(QString downloadUrl);
    void _finalizeBoot(const QJsonObject &profile);
    void _routeToWelcome();

    void _setState(const QString &status, double progress, bool isUpdating);
    void _setState(const QString &status, double progress) {
        _setState(status, progress, _isUpdating);
    }
    void _refresh();

    QString _status = initialStatus;
    double _progress = 0.1;
    bool _isUpdating = false;

    BootProgressBar *_bar = nullptr;
    QLabel *_statusLine = nullptr;
};
