#include "attempt_throttle.h"

#include <QList>
#include <algorithm>

AttemptThrottle::AttemptThrottle(ThrottlePolicy policy)
    : _policy(policy) {}

std::optional<std::chrono::seconds> AttemptThrottle::blockedFor(const QString &identifier,
                                                                const QDateTime &now) const {
    const auto record = _records.constFind(identifier);
    if (record == _records.constEnd() || !record->blockedUntil.isValid())
        return std::nullopt;
    const qint64 left = now.msecsTo(record->blockedUntil);
    if (left <= 0)
        return std::nullopt;
    // Rounded up so that 1 ms left gives 1 s, not 0.
    return std::chrono::seconds((left + 999) / 1000);
}

void AttemptThrottle::recordFailure(const QString &identifier, const QDateTime &now) {
    if (_records.size() >= _sweepAt) {
        forgetOld(now);
        // What survived the sweep is recent; sweeping again before the table doubles is waste.
        _sweepAt = std::max(sweepThreshold, 2 * _records.size());
    }
    if (!_records.contains(identifier) && _records.size() >= _policy.maxIdentifiers)
        makeRoom(now);
    Record &record = _records[identifier];
    if (record.lastFailure.isValid() && !blockedFor(identifier, now) &&
        record.lastFailure.secsTo(now) >= _policy.memory.count())
        record = Record{};
    ++record.failures;
    record.lastFailure = now;
    const int beyond = record.failures - _policy.freeFailures;
    if (beyond <= 0)
        return;
    // Doubling from the first block; the shift is bounded before it could overflow.
    const qint64 doubled = _policy.firstBlock.count() << std::min(beyond - 1, 30);
    record.blockedUntil = now.addSecs(std::min<qint64>(doubled, _policy.longestBlock.count()));
}

void AttemptThrottle::recordSuccess(const QString &identifier) {
    _records.remove(identifier);
}

void AttemptThrottle::forgetOld(const QDateTime &now) {
    _records.removeIf([&](const auto &entry) {
        const Record &record = entry.value();
        return !(record.blockedUntil.isValid() && record.blockedUntil > now) &&
               record.lastFailure.secsTo(now) >= _policy.memory.count();
    });
}

void AttemptThrottle::makeRoom(const QDateTime &now) {
    forgetOld(now);
    if (_records.size() < _policy.maxIdentifiers)
        return;
    // An eighth at a time, so that a flood costs one pass over the table per many failures.
    const auto forgottenAt = [this](const Record &record) {
        const QDateTime memoryEnds = record.lastFailure.addSecs(_policy.memory.count());
        return record.blockedUntil.isValid() ? std::max(memoryEnds, record.blockedUntil)
                                             : memoryEnds;
    };
    QList<QDateTime> times;
    times.reserve(_records.size());
    for (const Record &record : std::as_const(_records))
        times << forgottenAt(record);
    const qsizetype evicted = std::max<qsizetype>(1, _records.size() / 8);
    std::nth_element(times.begin(), times.begin() + (evicted - 1), times.end());
    const QDateTime last = times[evicted - 1];
    qsizetype left = evicted;
    _records.removeIf([&](const auto &entry) {
        if (left == 0 || forgottenAt(entry.value()) > last)
            return false;
        --left;
        return true;
    });
}
