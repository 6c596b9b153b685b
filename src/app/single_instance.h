#pragma once

#include <QObject>

#include <memory>

class QLocalServer;

// One client per user: the first start holds a lock in the user's runtime folder and listens
// beside it; a later start finds the lock taken, asks the first to come to the front, and ends
// before it opens a window or talks to the service, so two clients never share the stored token
// or the installer's folder. The kernel drops the lock with the process however it ends, so a
// client that crashed leaves nothing that blocks the next start.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // Claims the lock named `name` in the runtime folder (`folder` for tests).
    explicit SingleInstance(const QString &name, const QString &folder = {});
    ~SingleInstance() override;

    // Whether this process holds the lock: it is the one that runs.
    bool isFirst() const { return _lockFile >= 0; }
    // From a later start: asks the first to come to the front. False when it did not answer.
    bool activateFirst();

signals:
    // A later start asked this one to come to the front.
    void activationRequested();

private:
    struct AtPath {};
    // `path` is the lock's and the socket's path without their endings.
    SingleInstance(const QString &path, AtPath);

    QString _socketPath;
    // The open lock file while this process holds its lock; -1 otherwise.
    int _lockFile = -1;
    std::unique_ptr<QLocalServer> _server;
};
