#pragma once

#include <thread>

// Reads fontconfig's configuration and font caches on another core while Qt connects to the
// display. The font database needs them before the first frame, and reading them (about 7 ms)
// would otherwise hold up the main thread. Waits for the reading when it goes out of scope.
class FontconfigWarmUp {
public:
    FontconfigWarmUp();

    // Waits until the configuration is read; call it before the first font is looked up.
    void finish();

private:
    std::jthread _reading;
};
