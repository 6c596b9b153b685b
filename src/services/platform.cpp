#include "services/platform.h"

#include <QCoreApplication>

namespace {

std::unique_ptr<Platform> &installedPlatform() {
    static std::unique_ptr<Platform> platform;
    return platform;
}

} // namespace

QString Platform::applicationVersion() const {
    const QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        throw PlatformError("the application version is not set");
    return version;
}

void Platform::exitProcess(int code) {
    QCoreApplication::exit(code);
}

Platform &Platform::instance() {
    auto &platform = installedPlatform();
    if (!platform)
        platform = std::make_unique<PackageManagedPlatform>();
    return *platform;
}

void Platform::setInstance(std::unique_ptr<Platform> platform) {
    installedPlatform() = std::move(platform);
}
