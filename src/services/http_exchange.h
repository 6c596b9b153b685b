#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>

// One HTTP request over a connection of its own, awaited with a total deadline.
struct HttpReply {
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

struct HttpOutcome {
    std::optional<HttpReply> reply; // absent when the exchange failed
    QString failure;                // why it failed, in the HTTP facility's words
};

enum class HttpMethod { get, post };

// The largest body a reply may have. The service's replies are small records; anything larger is
// refused while it arrives, so that it neither fills the memory nor stalls the decoding.
inline constexpr qint64 replyBodyLimit = 1024 * 1024;

// Plain http is refused unless the host is loopback, so credentials never cross a network
// in the clear. Returns the reason the address is refused, or an empty text.
QString addressRefusal(const QUrl &url);

QCoro::Task<HttpOutcome> exchangeJson(HttpMethod method, QUrl url, QByteArray body,
                                      std::chrono::milliseconds deadline);
