#pragma once

#include <chrono>

// How long a connection may take and how many may be open. A connection is evicted to make room
// for a new one only while it waits for a request or is in the middle of sending one; one whose
// request is being answered is never cut.
struct ConnectionLimits {
    // From a request's first byte to its last: a head and body sent slowly are cut off (408).
    std::chrono::milliseconds requestTimeout = std::chrono::seconds(10);
    // Between requests, and before the first.
    std::chrono::milliseconds idleTimeout = std::chrono::seconds(30);
    int maxConnections = 512;
    int maxPerAddress = 128;
};
