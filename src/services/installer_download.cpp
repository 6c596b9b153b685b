#include "services/installer_download.h"

#include <QCoroNetworkReply>
#include <QCoroTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>
#include <filesystem>
#include <memory>

#include "services/http_exchange.h"

using namespace std::chrono_literals;

namespace {

// As many as a browser follows.
constexpr int maximumRedirects = 20;

DownloadOutcome failed(const QString &why) {
    return {false, why};
}

std::filesystem::path nativePath(const QString &path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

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

// The outcome of one request: the body is stored, or the reply points elsewhere, or it failed.
struct Hop {
    QUrl redirect;
    QString failure;
};

// One GET whose 2xx body is appended to the file. Redirects are followed by the caller, one
// request each: Qt's own redirect handling keeps the redirect's headers and joins them with the
// final reply's ("Content-Length: 5, 1024"), which would corrupt the declared total.
QCoro::Task<Hop> fetchOnce(QNetworkAccessManager &network, QUrl url, QFileDevice &file,
                           const DownloadProgress &onProgress,
                           std::chrono::milliseconds inactivityLimit) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(int(inactivityLimit.count()));
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    QNetworkReply *const watched = reply.get();
    QString failure;
    qint64 received = 0;

    // Progress is counted here rather than taken from downloadProgress, which Qt thins out and
    // ends with a made-up total for replies that never declared one.
    const auto store = [&file, &received, &onProgress, watched] {
        const QByteArray chunk = watched->readAll();
        if (chunk.isEmpty())
            return true;
        if (file.write(chunk) < 0)
            return false;
        received += chunk.size();
        const QVariant declared = watched->header(QNetworkRequest::ContentLengthHeader);
        if (onProgress)
            onProgress(received, declared.isValid() ? declared.toLongLong() : -1);
        return true;
    };
    // Aborting is queued: inside the reply's own signals it would end the reply mid-emission.
    const auto stop = [&failure, watched](const QString &why) {
        failure = why;
        QMetaObject::invokeMethod(watched, &QNetworkReply::abort, Qt::QueuedConnection);
    };
    QObject::connect(watched, &QNetworkReply::metaDataChanged, watched, [stop, watched] {
        const int status = statusOf(*watched);
        if (!isRedirectStatus(status) && !isSuccessStatus(status))
            stop(QStringLiteral("HTTP status %1").arg(status));
    });
    QObject::connect(watched, &QNetworkReply::readyRead, watched,
                     [&failure, &file, store, stop, watched] {
                         if (failure.isEmpty() && isSuccessStatus(statusOf(*watched)) && !store())
                             stop(file.errorString());
                     });

    co_await finishedAndSettled(watched);

    if (!failure.isEmpty())
        co_return Hop{{}, failure};
    if (watched->error() == QNetworkReply::OperationCanceledError)
        co_return Hop{{},
                      QStringLiteral("no data received for %1 ms").arg(inactivityLimit.count())};
    const int status = statusOf(*watched);
    if (isRedirectStatus(status)) {
        const QUrl target = watched->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        if (target.isEmpty())
            co_return Hop{{}, QStringLiteral("HTTP status %1 without a target").arg(status)};
        co_return Hop{url.resolved(target), {}};
    }
    if (watched->error() != QNetworkReply::NoError)
        co_return Hop{{}, watched->errorString()};
    if (!isSuccessStatus(status))
        co_return Hop{{}, QStringLiteral("HTTP status %1").arg(status)};
    if (!store())
        co_return Hop{{}, file.errorString()};
    co_return Hop{};
}

} // namespace

QCoro::Task<DownloadOutcome> downloadToFile(QUrl url, QString path, DownloadProgress onProgress,
                                            std::chrono::milliseconds inactivityLimit) {
    // The body goes to a private file beside the target and is renamed over it once complete.
    // A rename replaces a link planted at the path rather than following it, and the installer
    // never shows up half written.
    const QFileInfo target(path);
    QTemporaryFile partial(target.absolutePath() + QLatin1Char('/') + target.fileName() +
                           QStringLiteral(".XXXXXX"));
    QNetworkAccessManager network;
    for (int redirects = 0;; ++redirects) {
        if (const QString refusal = addressRefusal(url); !refusal.isEmpty())
            co_return failed(refusal);
        if (!partial.isOpen() && !partial.open())
            co_return failed(partial.errorString());
        const Hop hop = co_await fetchOnce(network, url, partial, onProgress, inactivityLimit);
        if (!hop.failure.isEmpty())
            co_return failed(hop.failure);
        if (hop.redirect.isEmpty())
            break;
        if (redirects == maximumRedirects)
            co_return failed(QStringLiteral("more than %1 redirects").arg(maximumRedirects));
        url = hop.redirect;
    }
    if (!partial.flush())
        co_return failed(partial.errorString());
    partial.close();

    std::error_code renameError;
    std::filesystem::rename(nativePath(partial.fileName()), nativePath(path), renameError);
    if (renameError)
        co_return failed(QString::fromStdString(renameError.message()));
    partial.setAutoRemove(false);
    co_return DownloadOutcome{true, {}};
}
