/*
 * Serves each secure-store call by running a program as a separate process. read(), write() and
 * remove() go through _run(), which hands over the verb and key as arguments and the value on
 * standard input, then turns the result into an Outcome or throws SecureStorageError.
 * keyringStore() chooses this way when it is given a program, and the in-process backend
 * otherwise.
 */
#include "platform/linux/keyring_process_backend.h"

#include <QCoroProcess>
#include <QFileInfo>
#include <QProcess>

#include "platform/linux/keyring_job.h"

#include <QFile>

#include <climits>
#include <unistd.h>

// The target is read only to learn that the link has one; its text is dropped and the link itself
// returned. A path that is no symbolic link makes readlink() fail and yields nothing.
std::optional<QString> ownExecutable(const QString &link) {
    char target[PATH_MAX];
    const ssize_t length = ::readlink(QFile::encodeName(link).constData(), target, sizeof target);
    if (length <= 0 || !QFileInfo(link).isExecutable())
        return std::nullopt;
    return link;
}

std::unique_ptr<SecureStoreBackend> keyringStore(const std::optional<QString> &ownProgram) {
    if (ownProgram)
        return std::make_unique<KeyringProcessBackend>(*ownProgram);
    return std::make_unique<KeychainBackend>();
}

KeyringProcessBackend::KeyringProcessBackend(QString program, QStringList arguments,
                                             std::chrono::milliseconds deadline)
    : _program(std::move(program))
    , _arguments(std::move(arguments))
    , _deadline(deadline) {}

QCoro::Task<KeyringProcessBackend::Outcome> KeyringProcessBackend::_run(QString verb, QString key,
                                                                        QByteArray input) {
    // A program that cannot start never signals it started: found out here, not at the deadline.
    if (!QFileInfo(_program).isExecutable())
        throw SecureStorageError("the secure store's job did not start: no program " +
                                 _program.toStdString());
    QProcess job;
    job.setProgram(_program);
    // runIfAsked() looks for the option in argv[1], so the client's own binary recognises the job
    // only when `_arguments` is empty.
    job.setArguments(_arguments + QStringList{QString::fromLatin1(KeyringJob::option), verb, key});
    // Each wait is awaited apart from the condition it decides: GCC 12 resumes a finished frame
    // when the co_await stands inside the if.
    const bool started = co_await qCoro(job).start(QIODevice::ReadWrite, _deadline);
    if (!started)
        throw SecureStorageError("the secure store's job did not start: " +
                                 job.errorString().toStdString());
    job.write(input);
    // Gives the job its end of input, without which a write job would keep reading until the
    // deadline.
    job.closeWriteChannel();
    // The deadline starts afresh here: with 10 seconds, starting and answering may take nearly 20
    // together.
    const bool answered = co_await qCoro(job).waitForFinished(_deadline);
    if (!answered)
        job.kill();
    co_await qCoro(job).waitForFinished(std::chrono::seconds(5)); // reaps the killed job
    if (!answered)
        throw SecureStorageError("the secure store timed out: it did not answer in time");
    // Checked before the exit code, which means nothing after a crash.
    if (job.exitStatus() != QProcess::NormalExit)
        throw SecureStorageError("the secure store's job ended abnormally");
    const int exitCode = job.exitCode();
    // notFound is passed on as an outcome, not an error, for read() to turn into an empty
    // optional.
    if (exitCode != KeyringJob::done && exitCode != KeyringJob::notFound) {
        const QByteArray reason = job.readAllStandardError().trimmed();
        throw SecureStorageError(reason.isEmpty() ? "the secure store's job failed"
                                                  : reason.toStdString());
    }
    co_return Outcome{exitCode, job.readAllStandardOutput()};
}

QCoro::Task<std::optional<QString>> KeyringProcessBackend::read(QString key) {
    const Outcome outcome = co_await _run(QStringLiteral("read"), key);
    if (outcome.exitCode == KeyringJob::notFound)
        co_return std::nullopt;
    co_return QString::fromUtf8(outcome.output);
}

QCoro::Task<> KeyringProcessBackend::write(QString key, QString value) {
    // The outcome is not needed: a failed job arrives here as an exception.
    co_await _run(QStringLiteral("write"), key, value.toUtf8());
}

QCoro::Task<> KeyringProcessBackend::remove(QString key) {
    co_await _run(QStringLiteral("remove"), key);
}
