#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include "services/operator_profile.h"
#include "services/secure_storage.h"

struct Services;

// The start-up sequence behind the boot screen: a short pause, the version check with its
// self-update, then the log-in with the token kept from an earlier run. It ends by naming the
// console of the logged-in operator, or the welcome screen; when an installer was started, the
// process ends instead. A platform that does not install its own updates only names the newer
// version.
class BootFlow : public QObject {
    Q_OBJECT
public:
    static inline const QString initialStatus =
        QStringLiteral("[ ИНИЦИАЛИЗАЦИЯ ЯДРА DROVIK OS... ]");

    // Runs on the services, which outlive the flow.
    explicit BootFlow(Services &services, QObject *parent = nullptr);

    // Runs the sequence without waiting for it; call it once.
    void start();
    // Asks the secure store for the kept token now, for the vault check to take the answer when
    // it comes to it; what the sequence shows and prints, and in which order, stays as it is.
    // The store may be slow to answer (on Linux a process of its own does the job) and the pause
    // leaves time for it; the first frame should not wait for it. Does nothing once the vault
    // check has begun.
    void askStoreAhead();

    QString status() const { return _status; }
    double progress() const { return _progress; }
    // An update download is under way.
    bool isUpdating() const { return _isUpdating; }

signals:
    // Emitted after every change of status, progress or the updating flag.
    void stateChanged();
    // The token logged the operator in; the status already says so.
    void consoleReady(const ConsoleProfile &console);
    // No token, or one the service refused.
    void welcomeNeeded();
    // The store, asked ahead, holds a token: unless the service refuses it, the console
    // follows. Comes during the pause at the earliest, before any step shows it.
    void consoleLikely();

private:
    enum class Updating { no, yes };

    QCoro::Task<> _bootSequence();
    QCoro::Task<> _checkForUpdates();
    QCoro::Task<> _runUpdateSequence(QString downloadUrl);
    // Where a package manager updates the client: names the version instead of fetching it.
    QCoro::Task<> _pointToThePackage(QString latestVersion);
    QCoro::Task<SecureStorage::Answer> _askStoreAndForecast();
    // The answer asked for ahead, or asked for now.
    QCoro::Task<SecureStorage::Answer> _takeStoreAnswer();
    void _finalizeBoot(const QJsonObject &profile, const QString &token);
    void _routeToWelcome();

    void _setState(const QString &status, double progress, Updating updating);
    void _setState(const QString &status, double progress);
    // The progress stays where it is.
    void _setStatus(const QString &status) { _setState(status, _progress); }

    Services &_services;
    // The store's answer asked for ahead, until the vault check takes it.
    std::optional<QCoro::Task<SecureStorage::Answer>> _storeAnswer;
    bool _storeAsked = false;
    QString _status = initialStatus;
    double _progress = 0.1;
    bool _isUpdating = false;
};
