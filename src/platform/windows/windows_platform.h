#pragma once

#include "platform/private_folder.h"
#include "services/platform.h"

// The self-update's services on Windows: a private folder under the user's temporary folder and
// the shell's handler for opening files. No installer is trusted yet: the check through Windows'
// own trust is still to come, and until then every installer is refused.
class WindowsPlatform final : public Platform {
public:
    QString temporaryDirectory() const override;
    void discardTemporaryDirectory() override;
    QCoro::Task<bool> verifyInstallerSignature(QString path) override;
    bool openWithSystemHandler(const QString &path) override;

private:
    mutable PrivateFolder _downloads;
};
