#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QHostAddress>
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

// The largest body a service reply may have. The service's replies are small records; anything
// larger is refused while it arrives, so that it neither fills the memory nor stalls the decoding.
inline constexpr qint64 replyBodyLimit = 1024 * 1024;

// What one exchange sends and how much of an answer it takes.
struct HttpRequestOptions {
    HttpMethod method = HttpMethod::get;
    QByteArray body;          // sent with a POST
    QByteArray contentType;   // the Content-Type header, none when empty
    QByteArray authorization; // the Authorization header, none when empty
    qint64 bodyLimit = replyBodyLimit;
    std::chrono::milliseconds deadline{}; // for the whole exchange; every caller sets it
    // A GET sent once even when its connection drops before the answer (a POST always is). Only
    // the service's endpoints need it; a picture's GET may be sent again. Under Wine a GET with
    // its empty one-shot body let a 50 MB picture run on past its limit before the abort.
    bool getSentOnce = false;
    // The checked address to connect to instead of resolving the host again (destination_check.h).
    std::optional<QHostAddress> pinned;
};

// Plain http is refused unless the host is loopback, so credentials never cross a network
// in the clear. Returns the reason the address is refused, or an empty text.
QString addressRefusal(const QUrl &url);

// The one guarded way out: the address is checked before any connection, redirects are
// answers and not followed, the body stops at its limit and the whole exchange at its deadline.
QCoro::Task<HttpOutcome> exchange(QUrl url, HttpRequestOptions options);

// An exchange with the service: a JSON body type on every request, the service's body limit;
// `authorization`, when not empty, goes in the Authorization header.
QCoro::Task<HttpOutcome> exchangeJson(HttpMethod method, QUrl url, QByteArray body,
                                      std::chrono::milliseconds deadline,
                                      QByteArray authorization = {});
