#pragma once

#include <QStringList>

#include <chrono>

#include "services/keychain_backend.h"

// The secure store through a short-lived process of the client's own binary (see keyring_job.h).
// The desktop's secret service is reached through libsecret, which brings GLib's D-Bus client with
// its threads and a few megabytes of libraries into whichever process asks; asked in a process of
// its own, the window's process never holds them. A job that outlives its deadline is ended with
// its process, so a late answer from the store finds nothing to reach.
class KeyringProcessBackend final : public SecureStoreBackend {
public:
    // The job's own deadline, with room for the process to start.
    static constexpr std::chrono::milliseconds defaultDeadline =
        KeychainBackend::defaultJobDeadline + std::chrono::seconds(5);

    // PROGRAM ARGUMENTS... --keyring-job VERB KEY is what each job runs.
    explicit KeyringProcessBackend(QString program, QStringList arguments = {},
                                   std::chrono::milliseconds deadline = defaultDeadline);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    struct Outcome {
        int exitCode;
        QByteArray output;
    };
    QCoro::Task<Outcome> _run(QString verb, QString key, QByteArray input = {});

    const QString _program;
    const QStringList _arguments;
    const std::chrono::milliseconds _deadline;
};
