#pragma once

#include "platform/private_folder.h"
#include "services/platform.h"

// The self-update's services on Linux, where the package manager updates the client: the check
// only names a newer version, and no installer is ever trusted or opened here.
class LinuxPlatform final : public Platform {
public:
    bool installsOwnUpdates() const override { return false; }
    QString temporaryDirectory() const override;
    void discardTemporaryDirectory() override;
    QCoro::Task<bool> verifyInstallerSignature(QString path) override;
    bool openWithSystemHandler(const QString &path) override;

private:
    mutable PrivateFolder _downloads;
};
