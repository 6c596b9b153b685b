#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <chrono>
#include <optional>

// How many failures are free, and how long the blocks after them last.
struct ThrottlePolicy {
    int freeFailures = 5;
    std::chrono::seconds firstBlock{30};
    std::chrono::seconds longestBlock{15 * 60};
    // Failures this long ago, with no block left, are forgotten.
    std::chrono::seconds memory{60 * 60};
    // The most identifiers counted at once (a few hundred bytes each). Past it, those that would
    // be forgotten soonest make room: a flood of failures for new identifiers can only end early
    // the oldest blocks, never grow the table.
    qsizetype maxIdentifiers = 20000;
};

// Counts failed log-in, second-factor and verification attempts per identifier, known or not,
// and blocks an identifier for a time that doubles with each failure past the free ones. The
// caller passes the time, so that tests need not wait.
class AttemptThrottle {
public:
    explicit AttemptThrottle(ThrottlePolicy policy);

    // How long the identifier stays blocked, rounded up to whole seconds; nullopt when it may try.
    std::optional<std::chrono::seconds> blockedFor(const QString &identifier,
                                                   const QDateTime &now) const;
    void recordFailure(const QString &identifier, const QDateTime &now);
    void recordSuccess(const QString &identifier);
    qsizetype identifiersCounted() const { return _records.size(); }

private:
    struct Record {
        int failures = 0;
        QDateTime lastFailure;
        QDateTime blockedUntil;
    };
    // Keeps the table small when many identifiers are tried once each.
    void forgetOld(const QDateTime &now);
    // Makes room for a new identifier in a full table.
    void makeRoom(const QDateTime &now);

    // Forgetting is a sweep over the whole table, done only when it has grown this large.
    static constexpr qsizetype sweepThreshold = 4096;

    ThrottlePolicy _policy;
    QHash<QString, Record> _records;
    qsizetype _sweepAt = sweepThreshold;
};
