#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QUrl>

#include <chrono>
#include <optional>

// The operator's picture, fetched through the guarded exchange from the address the profile
// gives. Only a 2xx answer's body is the picture; anything else, and a fetch that fails, yields
// nothing.
class AvatarSource {
public:
    static constexpr std::chrono::milliseconds fetchDeadline{10000};
    // A picture for a 52 px box has no business being larger than this on the wire.
    static constexpr qint64 bodyLimit = 2 * 1024 * 1024;

    // `service`: where the service is, whose own origin the picture may come from.
    static QCoro::Task<std::optional<QByteArray>> fetch(QUrl url, QUrl service);
};
