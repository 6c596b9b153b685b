#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

// The dev service on the client's built-in address, its log passed on to stderr as it comes.
class DevService {
public:
    DevService();
    // Starts the program with the options and waits until it listens; fails the running test
    // otherwise.
    void start(const QString &program, const QStringList &options);
    void stop();
    bool isRunning() const { return _process.state() != QProcess::NotRunning; }
    const QByteArray &log() const { return _log; }

private:
    QProcess _process;
    QByteArray _log;
};
