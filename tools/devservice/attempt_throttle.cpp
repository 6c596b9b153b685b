/*
 * Keeps one record per identifier, which recordFailure() updates, blockedFor() reads and
 * recordSuccess() drops. A block is stored as its end time, so it runs out without a timer. Old
 * records go when their identifier fails again or in a sweep of the table.
 */
#include "attempt_throttle.h"

#include <algorithm>

namespace {} // namespace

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
    Record &record = _records[identifier];
    // Sweeps are rare, so an outdated record can still be here; its count starts again at one.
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
    // With the default policy the sixth failure blocks for 30 s, the seventh for 60, and the
    // eleventh for 900 instead of 960.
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
