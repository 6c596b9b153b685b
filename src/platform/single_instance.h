#pragma once

#include <QObject>

#include <memory>

#include "platform/instance_lock.h"

class QLocalServer;

// One client per user: the first start holds a lock in a folder of the user's own and listens
// beside it; a later start finds the lock taken, asks the first to come to the front, and ends
// before it opens a window or talks to the service, so two clients never share the stored token
// or the installer's folder. The kernel drops the lock with the process however it ends, so a
// client that crashed leaves nothing that blocks the next start.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // Claims the lock named `name` in the user's folder (`folder` for tests).
    explicit SingleInstance(const QString &name, const QString &folder = {});
    ~SingleInstance() override;

    // Whether this process is the one that runs: it holds the lock, or there is no folder of the
    // user's own to hold one in.
    bool isFirst() const { return !_guarded || _lock.held(); }
    // False when the user has no folder of their own for the lock: the client runs unguarded.
    bool isGuarded() const { return _guarded; }
    // From a later start: asks the first to come to the front. False when it did not answer.
    bool activateFirst();

signals:
    // A later start asked this one to come to the front.
    void activationRequested();

private:
    SingleInstance(const std::optional<QString> &folder, const QString &name);

    bool _guarded;
    QString _socketPath;
    InstanceLock _lock;
    // Ends before the lock, so that a later start never finds it listening without the lock.
    std::unique_ptr<QLocalServer> _server;
};
