#pragma once

#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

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

// The client's own binary for the keyring jobs: `link` (the kernel's /proc/self/exe) when it can
// be read, else nothing. Never argv[0] or PATH, where another program could stand in the
// client's place and receive the token. Executing the link itself runs the very binary that
// runs now, even when its file has been replaced since.
std::optional<QString> ownExecutable(const QString &link = QStringLiteral("/proc/self/exe"));
// The keyring job's store when the client's own binary is known, else the store in this
// process.
std::unique_ptr<SecureStoreBackend> keyringStore(const std::optional<QString> &ownProgram);
