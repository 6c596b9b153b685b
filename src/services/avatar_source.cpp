#include "services/avatar_source.h"

#include "services/destination_check.h"
#include "services/http_exchange.h"

QCoro::Task<std::optional<QByteArray>> AvatarSource::fetch(QUrl url, QUrl service) {
    const CheckedDestination destination = co_await checkDestination(url, std::move(service));
    if (!destination.refusal.isEmpty())
        co_return std::nullopt;
    HttpRequestOptions options;
    options.pinned = destination.pinned;
    options.bodyLimit = bodyLimit;
    options.deadline = fetchDeadline;
    const HttpOutcome outcome = co_await exchange(std::move(url), std::move(options));
    // A redirect's or an error page's body is not the picture.
    if (!outcome.reply || outcome.reply->status / 100 != 2)
        co_return std::nullopt;
    co_return outcome.reply->body;
}
