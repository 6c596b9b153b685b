#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>

// Bytes received so far and the total the reply declares, or -1 when it declares none (or is
// compressed).
using DownloadProgress = std::function<void(qint64 received, qint64 total)>;

// Decides on a complete download while it still lies under its private name, before it takes the
// path. It must not move or rename the file.
using DownloadCheck = std::function<QCoro::Task<bool>(QString file)>;

// What a download may take. The defaults are the product's; a download past any of them fails.
struct DownloadLimits {
    // Far above any real installer, low enough that a body without end cannot fill the disk.
    qint64 maximumBytes = qint64(256) * 1024 * 1024;
    // Silence: no byte at all for this long.
    std::chrono::milliseconds inactivity = std::chrono::seconds(30);
    // The whole transfer, redirects included: the boot screen waits for it.
    std::chrono::milliseconds overall = std::chrono::minutes(15);
    // A server that sends a byte now and then never falls silent; once the grace period is over,
    // the average since the start must stay at this rate (bytes per second), checked at every
    // further grace period.
    qint64 minimumAverageRate = 32 * 1024;
    std::chrono::milliseconds rateGrace = std::chrono::seconds(60);
};

struct DownloadOutcome {
    bool completed = false;
    QString failure;   // why it did not complete, in the HTTP or file facility's words
    QByteArray sha256; // of the bytes stored at the path, once completed
};

// Fetches the address with a plain GET over a client of its own and stores the body at the path.
// The body goes to a file of its own beside the path; only a complete reply with a 2xx status
// that the check (when given) accepts takes the path, replacing whatever the path held (a link
// included) instead of writing through it. The stored file is read-only. Plain http is accepted
// only for loopback hosts, redirects included. Every hop is checked as a destination while the
// service is at `service`.
QCoro::Task<DownloadOutcome> downloadToFile(QUrl url, QUrl service, QString path,
                                            DownloadProgress onProgress, DownloadLimits limits = {},
                                            DownloadCheck check = {});

// The SHA-256 of the file's content, or nothing when it cannot be read.
QByteArray fileSha256(const QString &path);
