#pragma once

#include <QStringList>
#include <optional>

#include "services/installer_signature.h"
#include "services/platform.h"

// A platform for tests: a chosen version and temporary folder, the real signature check against
// a throw-away authority, and a record of what would have been opened and how the process would
// have ended. Nothing is ever started.
class FakePlatform final : public Platform {
public:
    std::optional<QString> version = QStringLiteral("1.0.0"); // nothing: the query fails
    QString temporaryFolder;
    SignatureTrust trust;
    bool handlerStarts = true;
    // In call order: "open <path>" and "exit <code>".
    QStringList calls;

    QString applicationVersion() const override {
        if (!version)
            throw PlatformError("version unknown");
        return *version;
    }
    QString temporaryDirectory() const override { return temporaryFolder; }
    QCoro::Task<bool> verifyInstallerSignature(QString path) override {
        return verifyAuthenticode(std::move(path), trust);
    }
    bool openWithSystemHandler(const QString &path) override {
        calls << QStringLiteral("open ") + path;
        return handlerStarts;
    }
    void exitProcess(int code) override { calls << QStringLiteral("exit %1").arg(code); }
};

// Installs a fresh fake as the platform and returns it.
inline FakePlatform *installFakePlatform() {
    auto platform = std::make_unique<FakePlatform>();
    FakePlatform *raw = platform.get();
    Platform::setInstance(std::move(platform));
    return raw;
}
