#include "services/keychain_backend.h"

#include <QCoroTimer>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace {

template <typename Job> std::unique_ptr<Job> makeJob(const QString &key) {
    auto job = std::make_unique<Job>(KeychainBackend::serviceName);
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Starts the job and waits for the first of its answer and its deadline. Both wake this frame
// through a timer that lives in it, so an answer that comes after the frame is gone reaches
// nothing of it.
QCoro::Task<bool> answersInTime(QKeychain::Job &job, std::chrono::milliseconds deadline) {
    QTimer wake;
    wake.setSingleShot(true);
    bool answered = false;
    QObject::connect(&job, &QKeychain::Job::finished, &wake, [&answered, &wake] {
        answered = true;
        wake.start(0);
    });
    job.start();
    wake.start(deadline);
    co_await wake;
    co_return answered;
}

// Runs the job and returns its error code, or throws when it outlives the deadline. Such a job is
// not destroyed: libsecret holds it and calls into it whenever the store answers at last (the
// operator unlocking the keyring, say). It is let go to delete itself then, and that late answer
// reaches no one.
template <typename Job>
QCoro::Task<QKeychain::Error> finish(std::unique_ptr<Job> &job,
                                     std::chrono::milliseconds deadline) {
    // Awaited apart from the condition: GCC 12 resumes a finished frame when the co_await
    // stands inside the if.
    const bool answered = co_await answersInTime(*job, deadline);
    if (answered)
        co_return job->error();
    job->setAutoDelete(true);
    job.release();
    throw SecureStorageError("the secure store did not answer in time");
}

[[noreturn]] void fail(const QKeychain::Job &job) {
    throw SecureStorageError(job.errorString().toStdString());
}

} // namespace

QCoro::Task<std::optional<QString>> KeychainBackend::read(QString key) {
    auto job = makeJob<QKeychain::ReadPasswordJob>(_keyPrefix + key);
    const QKeychain::Error error = co_await finish(job, _jobDeadline);
    if (error == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (error != QKeychain::NoError)
        fail(*job);
    co_return job->textData();
}

QCoro::Task<> KeychainBackend::write(QString key, QString value) {
    auto job = makeJob<QKeychain::WritePasswordJob>(_keyPrefix + key);
    job->setTextData(value);
    if (co_await finish(job, _jobDeadline) != QKeychain::NoError)
        fail(*job);
}

QCoro::Task<> KeychainBackend::remove(QString key) {
    auto job = makeJob<QKeychain::DeletePasswordJob>(_keyPrefix + key);
    const QKeychain::Error error = co_await finish(job, _jobDeadline);
    if (error != QKeychain::NoError && error != QKeychain::EntryNotFound)
        fail(*job);
}
