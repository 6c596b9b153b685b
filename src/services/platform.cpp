/*
 * Holds the process-wide Platform, created as a LinuxPlatform on first use unless setInstance has
 * put another in place.
 */
#include "services/platform.h"

#include "services/linux_platform.h"

namespace {

std::unique_ptr<Platform> &installedPlatform() {
    static std::unique_ptr<Platform> platform;
    return platform;
}

} // namespace

Platform &Platform::instance() {
    auto &platform = installedPlatform();
    if (!platform)
        platform = std::make_unique<LinuxPlatform>();
    return *platform;
}

// Destroys the platform held before, so a reference obtained from instance() must not be used
// after this call.
void Platform::setInstance(std::unique_ptr<Platform> platform) {
    installedPlatform() = std::move(platform);
}
