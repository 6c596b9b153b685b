#pragma once

#include <chrono>
#include <optional>

// Decides whether another password digest may join those under way. A digest is admitted only
// while it can be expected to finish within the deadline: with the average digest taking d on
// each of n threads, at most n × (deadline ÷ d) digests are under way at once (never fewer than
// n, never more than a fixed most). Past that a request is turned away at once, with the wait
// after which one is likely to be admitted, rather than left to queue past its client's patience.
// Until a digest has been timed, only as many as there are threads are admitted.
class DigestAdmission {
public:
    DigestAdmission(int threads, std::chrono::milliseconds deadline, int mostUnderWay);

    // nullopt when the digest may start (finished() must follow); otherwise the wait to suggest.
    std::optional<std::chrono::seconds> admit();
    // A digest admitted before has ended, having run for the given time.
    void finished(std::chrono::nanoseconds took);

    int capacity() const;
    int underWay() const { return _underWay; }

private:
    int _threads;
    std::chrono::milliseconds _deadline;
    int _mostUnderWay;
    int _underWay = 0;
    // The running average of a digest's time, 0 until one is timed.
    double _averageSeconds = 0;
};
