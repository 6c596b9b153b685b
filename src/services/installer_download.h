#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>

// Bytes received so far and the total the reply declares, or -1 when it declares none (or is
// compressed).
using DownloadProgress = std::function<void(qint64 received, qint64 total)>;

struct DownloadOutcome {
    bool completed = false;
    QString failure; // why it did not complete, in the HTTP or file facility's words
};

// A download that receives nothing for this long has stalled. There is no limit on the whole
// transfer: a large installer on a slow line is legitimate.
inline constexpr std::chrono::seconds downloadInactivityLimit{30};

// Fetches the address with a plain GET over a client of its own and stores the body at the path.
// Only a complete reply with a 2xx status lands there, and it replaces whatever the path held
// (a link included) instead of writing through it. Plain http is accepted only for loopback
// hosts, redirects included.
QCoro::Task<DownloadOutcome>
downloadToFile(QUrl url, QString path, DownloadProgress onProgress,
               std::chrono::milliseconds inactivityLimit = downloadInactivityLimit);
