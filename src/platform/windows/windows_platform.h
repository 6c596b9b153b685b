#pragma once

#include <QString>

#include "platform/private_folder.h"
#include "platform/windows/installer_trust.h"
#include "services/platform.h"

// The self-update's services on Windows: a private folder under the user's temporary folder,
// Windows' own trust for the installer's signature with the publisher this build pins, and the
// shell for starting it. The installer that passed is held open, so that it cannot change
// between its check and its start.
class WindowsPlatform final : public Platform {
public:
    // `signerSha256`: hex SHA-256 of the one publisher certificate accepted; empty: any publisher
    // whose chain Windows trusts (loopback builds only, see cmake/UpdateSigner.cmake).
    explicit WindowsPlatform(QString signerSha256 = {});

    bool installsOwnUpdates() const override { return true; }
    QString temporaryDirectory() const override;
    void discardTemporaryDirectory() override;
    QCoro::Task<bool> verifyInstallerSignature(QString path) override;
    bool openWithSystemHandler(const QString &path) override;

private:
    QString _signerSha256;
    mutable PrivateFolder _downloads;
    HeldFile _checked;
};
