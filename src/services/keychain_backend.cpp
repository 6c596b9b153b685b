#include "services/keychain_backend.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

namespace {

template <typename Job> std::unique_ptr<Job> makeJob(const QString &key) {
    auto job = std::make_unique<Job>(KeychainBackend::serviceName);
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Runs the job and waits for it; returns its error code, or throws when it outlives the deadline.
QCoro::Task<QKeychain::Error> finish(QKeychain::Job &job) {
    job.start();
    const auto finished =
        co_await qCoro(&job, &QKeychain::Job::finished, KeychainBackend::jobDeadline);
    if (!finished)
        throw SecureStorageError("the secure store did not answer in time");
    co_return job.error();
}

[[noreturn]] void fail(const QKeychain::Job &job) {
    throw SecureStorageError(job.errorString().toStdString());
}

} // namespace

QCoro::Task<std::optional<QString>> KeychainBackend::read(QString key) {
    auto job = makeJob<QKeychain::ReadPasswordJob>(key);
    const QKeychain::Error error = co_await finish(*job);
    if (error == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (error != QKeychain::NoError)
        fail(*job);
    co_return job->textData();
}

QCoro::Task<> KeychainBackend::write(QString key, QString value) {
    auto job = makeJob<QKeychain::WritePasswordJob>(key);
    job->setTextData(value);
    if (co_await finish(*job) != QKeychain::NoError)
        fail(*job);
}

QCoro::Task<> KeychainBackend::remove(QString key) {
    auto job = makeJob<QKeychain::DeletePasswordJob>(key);
    const QKeychain::Error error = co_await finish(*job);
    if (error != QKeychain::NoError && error != QKeychain::EntryNotFound)
        fail(*job);
}
