#include "services/installer_download.h"

#include <QCoroNetworkReply>
#include <QCoroTimer>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTemporaryFile>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "services/destination_check.h"
#include "services/http_exchange.h"

using namespace std::chrono_literals;

namespace {

// As many as a browser follows.
constexpr int maximumRedirects = 20;

DownloadOutcome failed(const QString &why) {
    return {false, why, {}};
}

// From UTF-16, so that no code page of the system's narrows a name it cannot hold.
std::filesystem::path nativePath(const QString &path) {
    return std::filesystem::path(path.toStdU16String());
}

// Removes the file when it goes out of scope, unless it was kept.
class RemovedUnlessKept {
public:
    explicit RemovedUnlessKept(QString path)
        : _path(std::move(path)) {}
    // Writable first: Windows deletes no read-only file.
    ~RemovedUnlessKept() {
        if (_path.isEmpty())
            return;
        QFile::setPermissions(_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::remove(_path);
    }
    RemovedUnlessKept(const RemovedUnlessKept &) = delete;
    RemovedUnlessKept &operator=(const RemovedUnlessKept &) = delete;

    void keep() { _path.clear(); }

private:
    QString _path;
};

int statusOf(const QNetworkReply &reply) {
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool isRedirectStatus(int status) {
    return status >= 300 && status < 400;
}
bool isSuccessStatus(int status) {
    return status >= 200 && status < 300;
}

// Waits until the reply has finished, then resumes from the event loop rather than from inside
// the reply's own signals (where an abort or the inactivity limit ends it): the caller deletes the
// reply as soon as it is done, which Qt does not allow inside those signals.
QCoro::Task<> finishedAndSettled(QNetworkReply *reply) {
    co_await reply;
    co_await QCoro::sleepFor(0ms);
}

// One download across its redirects: where the body goes, what it has cost so far, and the first
// reason to give up on it.
class Transfer {
public:
    Transfer(QFileDevice &body, const DownloadProgress &progress, const DownloadLimits &allowed)
        : file(body)
        , onProgress(progress)
        , limits(allowed) {
        clock.start();
    }

    QFileDevice &file;
    const DownloadProgress &onProgress;
    const DownloadLimits &limits;
    QElapsedTimer clock;
    QCryptographicHash digest{QCryptographicHash::Sha256};
    qint64 received = 0;
    QString failure;
    QPointer<QNetworkReply> current;

    // Aborting is queued: inside the reply's own signals it would end the reply mid-emission.
    void stop(const QString &why) {
        if (failure.isEmpty())
            failure = why;
        if (current)
            QMetaObject::invokeMethod(current.data(), &QNetworkReply::abort, Qt::QueuedConnection);
    }

    // Progress is counted here rather than taken from downloadProgress, which Qt thins out and
    // ends with a made-up total for replies that never declared one.
    void store(QNetworkReply &reply) {
        const QByteArray chunk = reply.readAll();
        if (chunk.isEmpty() || !failure.isEmpty())
            return;
        if (received + chunk.size() > limits.maximumBytes) {
            stop(QStringLiteral("the body passes the %1 bytes allowed").arg(limits.maximumBytes));
            return;
        }
        if (file.write(chunk) < 0) {
            stop(file.errorString());
            return;
        }
        digest.addData(chunk);
        received += chunk.size();
        const QVariant declared = reply.header(QNetworkRequest::ContentLengthHeader);
        if (onProgress)
            onProgress(received, declared.isValid() ? declared.toLongLong() : -1);
    }

    void checkDeclaredLength(const QNetworkReply &reply) {
        const QVariant declared = reply.header(QNetworkRequest::ContentLengthHeader);
        if (declared.isValid() && declared.toLongLong() > limits.maximumBytes)
            stop(QStringLiteral("the reply declares %1 bytes, more than the %2 allowed")
                     .arg(declared.toLongLong())
                     .arg(limits.maximumBytes));
    }

    void checkAverageRate() {
        const qint64 elapsedMs = clock.elapsed();
        if (elapsedMs >= limits.rateGrace.count() &&
            received * 1000 < limits.minimumAverageRate * elapsedMs)
            stop(QStringLiteral("%1 bytes in %2 ms, below the %3 bytes per second required")
                     .arg(received)
                     .arg(elapsedMs)
                     .arg(limits.minimumAverageRate));
    }
};

// The outcome of one request: the body is stored, or the reply points elsewhere, or it failed
// (the transfer's failure says why).
struct Hop {
    QUrl redirect;
};

// One GET whose 2xx body is appended to the file. Redirects are followed by the caller, one
// request each: Qt's own redirect handling keeps the redirect's headers and joins them with the
// final reply's ("Content-Length: 5, 1024"), which would corrupt the declared total.
QCoro::Task<Hop> fetchOnce(QNetworkAccessManager &network, QUrl url,
                           std::optional<QHostAddress> pinned, Transfer &transfer) {
    QNetworkRequest request(url);
    if (pinned)
        pinRequest(request, *pinned);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(int(transfer.limits.inactivity.count()));
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    QNetworkReply *const watched = reply.get();
    transfer.current = watched;

    QObject::connect(watched, &QNetworkReply::metaDataChanged, watched, [&transfer, watched] {
        const int status = statusOf(*watched);
        if (isSuccessStatus(status))
            transfer.checkDeclaredLength(*watched);
        else if (!isRedirectStatus(status))
            transfer.stop(QStringLiteral("HTTP status %1").arg(status));
    });
    QObject::connect(watched, &QNetworkReply::readyRead, watched, [&transfer, watched] {
        if (isSuccessStatus(statusOf(*watched)))
            transfer.store(*watched);
    });

    co_await finishedAndSettled(watched);

    if (!transfer.failure.isEmpty())
        co_return Hop{};
    if (watched->error() == QNetworkReply::OperationCanceledError) {
        transfer.stop(
            QStringLiteral("no data received for %1 ms").arg(transfer.limits.inactivity.count()));
        co_return Hop{};
    }
    const int status = statusOf(*watched);
    if (isRedirectStatus(status)) {
        const QUrl target = watched->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        if (target.isEmpty())
            transfer.stop(QStringLiteral("HTTP status %1 without a target").arg(status));
        co_return Hop{url.resolved(target)};
    }
    if (watched->error() != QNetworkReply::NoError)
        transfer.stop(watched->errorString());
    else if (!isSuccessStatus(status))
        transfer.stop(QStringLiteral("HTTP status %1").arg(status));
    else
        transfer.store(*watched);
    co_return Hop{};
}

// Follows the address and its redirects until the body is stored in the file or the transfer
// failed, within the transfer's limits on the whole.
QCoro::Task<> fetch(QUrl url, QUrl service, Transfer &transfer) {
    QTimer overall;
    overall.setSingleShot(true);
    QObject::connect(&overall, &QTimer::timeout, [&transfer] {
        transfer.stop(
            QStringLiteral("not complete within %1 ms").arg(transfer.limits.overall.count()));
    });
    overall.start(transfer.limits.overall);
    QTimer rate;
    QObject::connect(&rate, &QTimer::timeout, [&transfer] { transfer.checkAverageRate(); });
    if (transfer.limits.minimumAverageRate > 0)
        rate.start(transfer.limits.rateGrace);

    QNetworkAccessManager network;
    for (int redirects = 0; transfer.failure.isEmpty(); ++redirects) {
        if (const QString refusal = addressRefusal(url); !refusal.isEmpty()) {
            transfer.stop(refusal);
            break;
        }
        // Every hop is checked where it leads, after its name is resolved.
        const CheckedDestination destination = co_await checkDestination(url, service);
        if (!destination.refusal.isEmpty())
            transfer.stop(destination.refusal);
        if (!transfer.failure.isEmpty())
            break;
        const Hop hop = co_await fetchOnce(network, url, destination.pinned, transfer);
        if (!transfer.failure.isEmpty() || hop.redirect.isEmpty())
            break;
        if (redirects == maximumRedirects) {
            transfer.stop(QStringLiteral("more than %1 redirects").arg(maximumRedirects));
            break;
        }
        url = hop.redirect;
    }
}

} // namespace

QCoro::Task<DownloadOutcome> downloadToFile(QUrl url, QUrl service, QString path,
                                            DownloadProgress onProgress, DownloadLimits limits,
                                            DownloadCheck check) {
    // The body goes to a private file beside the target and is renamed over it once complete and
    // accepted. A rename replaces a link planted at the path rather than following it, and the
    // installer never shows up half written or unchecked.
    const QFileInfo target(path);
    auto partial = std::make_unique<QTemporaryFile>(target.absolutePath() + QLatin1Char('/') +
                                                    target.fileName() + QStringLiteral(".XXXXXX"));
    if (!partial->open())
        co_return failed(partial->errorString());
    Transfer transfer(*partial, onProgress, limits);
    co_await fetch(url, service, transfer);
    if (!transfer.failure.isEmpty())
        co_return failed(transfer.failure);
    if (!partial->flush())
        co_return failed(partial->errorString());
    // A temporary file stays open after close() until the object goes, and Windows renames no
    // file that is open.
    const QString partialName = partial->fileName();
    partial->setAutoRemove(false);
    partial.reset();
    RemovedUnlessKept removal(partialName);
    // Nothing writes to it from here on, this program included.
    if (!QFile::setPermissions(partialName, QFileDevice::ReadOwner))
        co_return failed(QStringLiteral("the download's permissions could not be set"));

    if (check) {
        const bool accepted = co_await check(partialName);
        if (!accepted)
            co_return failed(QStringLiteral("the download was not accepted"));
    }

    std::error_code renameError;
    std::filesystem::rename(nativePath(partialName), nativePath(path), renameError);
    if (renameError)
        co_return failed(QString::fromStdString(renameError.message()));
    removal.keep();
    co_return DownloadOutcome{true, {}, transfer.digest.result()};
}

QByteArray fileSha256(const QString &path) {
    QFile file(path);
    QCryptographicHash digest(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !digest.addData(&file))
        return {};
    return digest.result();
}
