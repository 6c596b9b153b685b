#pragma once

#include <thread>

// Reads the system's font configuration on another core while Qt connects to the display, where
// the font database needs work before the first frame that would otherwise hold up the main
// thread (fontconfig's configuration and caches). Waits for the reading when it goes
// out of scope.
class FontWarmUp {
public:
    FontWarmUp();

    // Waits until the configuration is read; call it before the first font is looked up.
    void finish();

private:
    std::jthread _reading;
};
