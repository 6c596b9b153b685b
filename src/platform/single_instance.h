#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QObject>

#include <memory>
#include <optional>

#include "platform/instance_lock.h"

class QLocalServer;
class QLocalSocket;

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
    // From a later start: asks the first to come to the front, handing on the token the desktop
    // gave this start (XDG_ACTIVATION_TOKEN, DESKTOP_STARTUP_ID), without which a desktop may
    // refuse the raise. False when the first did not answer.
    bool activateFirst(const QByteArray &launchToken = {});

    // The longest token a knock may carry; a longer one, or one with a space or control
    // character, is dropped and the knock still raises the window.
    static constexpr qsizetype maxTokenBytes = 1024;

signals:
    // A later start asked this one to come to the front; `launchToken` is its desktop's token,
    // empty when it had none.
    void activationRequested(const QByteArray &launchToken);

private:
    SingleInstance(const std::optional<QString> &folder, const QString &name);
    QCoro::Task<> _answer(QLocalSocket *knock);

    bool _guarded;
    QString _socketPath;
    InstanceLock _lock;
    // Ends before the lock, so that a later start never finds it listening without the lock.
    std::unique_ptr<QLocalServer> _server;
};
