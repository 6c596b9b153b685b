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

// Plain http is refused unless the host is loopback, so credentials never cross a network
// in the clear. Returns the reason the address is refused, or an empty text.
QString addressRefusal(const QUrl &url);

QCoro::Task<HttpOutcome> exchangeJson(HttpMethod method, QUrl url, QByteArray body,
                                      std::chrono::milliseconds deadline);
