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
// reply and its manager as soon as it is done, which Qt does not allow inside those signals.
QCoro::Task<> finishedAndSettled(QNetworkReply *reply) {
    co_await reply;
    co_await QCoro::sleepFor(0ms);
}

} // namespace

QCoro::Task<DownloadOutcome> downloadToFile(QUrl url, QString path, DownloadProgress onProgress,
                                            std::chrono::milliseconds inactivityLimit) {
    if (const QString refusal = addressRefusal(url); !refusal.isEmpty())
        co_return failed(refusal);

    // The body goes to a private file beside the target and is renamed over it once complete.
    // A rename replaces a link planted at the path rather than following it, and the installer
    // never shows up half written.
    const QFileInfo target(path);
    QTemporaryFile partial(target.absolutePath() + QLatin1Char('/') + target.fileName() +
                           QStringLiteral(".XXXXXX"));
    if (!partial.open())
        co_return failed(partial.errorString());

    QString failure;
    qint64 received = 0;
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setTransferTimeout(int(inactivityLimit.count()));
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    QNetworkReply *const watched = reply.get();

    // Progress is counted here rather than taken from downloadProgress, which Qt thins out and
    // ends with a made-up total for replies that never declared one.
    const auto store = [&partial, &received, &onProgress, watched] {
        const QByteArray chunk = watched->readAll();
        if (chunk.isEmpty())
            return true;
        if (partial.write(chunk) < 0)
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
    QObject::connect(watched, &QNetworkReply::redirected, watched,
                     [stop, watched](const QUrl &next) {
                         if (const QString refusal = addressRefusal(next); !refusal.isEmpty())
                             stop(refusal);
                         else
                             emit watched->redirectAllowed();
                     });
    QObject::connect(watched, &QNetworkReply::metaDataChanged, watched, [stop, watched] {
        const int status = statusOf(*watched);
        if (!isRedirectStatus(status) && !isSuccessStatus(status))
            stop(QStringLiteral("HTTP status %1").arg(status));
    });
    // Only the body of the final, successful reply is the installer.
    QObject::connect(watched, &QNetworkReply::readyRead, watched,
                     [&failure, &partial, store, stop, watched] {
                         if (failure.isEmpty() && isSuccessStatus(statusOf(*watched)) && !store())
                             stop(partial.errorString());
                     });

    co_await finishedAndSettled(watched);

    if (!failure.isEmpty())
        co_return failed(failure);
    if (watched->error() == QNetworkReply::OperationCanceledError)
        co_return failed(QStringLiteral("no data received for %1 ms").arg(inactivityLimit.count()));
    if (watched->error() != QNetworkReply::NoError)
        co_return failed(watched->errorString());
    if (!isSuccessStatus(statusOf(*watched)))
        co_return failed(QStringLiteral("HTTP status %1").arg(statusOf(*watched)));
    if (!store() || !partial.flush())
        co_return failed(partial.errorString());
    partial.close();

    std::error_code renameError;
    std::filesystem::rename(nativePath(partial.fileName()), nativePath(path), renameError);
    if (renameError)
        co_return failed(QString::fromStdString(renameError.message()));
    partial.setAutoRemove(false);
    co_return DownloadOutcome{true, {}};
}
