#include "digest_admission.h"

#include <algorithm>
#include <cmath>

namespace {

// The weight of the newest digest's time in the average: recent enough to follow a machine that
// gets busy, steady enough that one slow digest does not close the door.
constexpr double newestWeight = 0.25;
constexpr std::chrono::seconds longestSuggestedWait{5};

} // namespace

DigestAdmission::DigestAdmission(int threads, std::chrono::milliseconds deadline, int mostUnderWay)
    : _threads(std::max(1, threads))
    , _deadline(deadline)
    , _mostUnderWay(std::max(1, mostUnderWay)) {}

int DigestAdmission::capacity() const {
    if (_averageSeconds <= 0)
        return std::min(_threads, _mostUnderWay);
    const double rounds = std::chrono::duration<double>(_deadline).count() / _averageSeconds;
    const double digests = double(_threads) * std::max(1.0, std::floor(rounds));
    return int(std::min<double>(digests, _mostUnderWay));
}

std::optional<std::chrono::seconds> DigestAdmission::admit() {
    if (_underWay < capacity()) {
        ++_underWay;
        return std::nullopt;
    }
    // One round of the threads frees a place.
    const auto wait =
        std::chrono::seconds(std::chrono::seconds::rep(std::ceil(std::max(_averageSeconds, 1.0))));
    return std::min(wait, longestSuggestedWait);
}

void DigestAdmission::finished(std::chrono::nanoseconds took) {
    _underWay = std::max(0, _underWay - 1);
    const double seconds = std::chrono::duration<double>(took).count();
    _averageSeconds = _averageSeconds <= 0
                          ? seconds
                          : (1 - newestWeight) * _averageSeconds + newestWeight * seconds;
}
