#include "services/platform.h"

#include <QCoreApplication>

namespace {

// Fails closed: no folder to download into, no installer trusted, nothing opened.
class RefusingPlatform final : public Platform {
public:
    bool installsOwnUpdates() const override { return false; }
    QString temporaryDirectory() const override { return {}; }
    void discardTemporaryDirectory() override {}
    QCoro::Task<bool> verifyInstallerSignature(QString) override { co_return false; }
    bool openWithSystemHandler(const QString &) override { return false; }
};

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
        platform = std::make_unique<RefusingPlatform>();
    return *platform;
}

void Platform::setInstance(std::unique_ptr<Platform> platform) {
    installedPlatform() = std::move(platform);
}
