#pragma once

#include <functional>

#include "platform/linux/installer_signature.h"
#include "platform/private_folder.h"
#include "services/platform.h"

class QUrl;

// The desktop platform on Linux: a private folder of this run under the system's temporary
// folder, osslsigncode for Authenticode signatures, and the desktop's handler for opening files.
class LinuxPlatform final : public Platform {
public:
    // Hands a file to the desktop's handler; the entry passes the toolkit's own, which this
    // layer's core part cannot reach. Without one, `xdg-open` is started.
    using SystemOpener = std::function<bool(const QUrl &)>;

    explicit LinuxPlatform(SignatureTrust trust = SignatureTrust::builtIn(),
                           SystemOpener opener = {});

    QString temporaryDirectory() const override;
    void discardTemporaryDirectory() override;
    QCoro::Task<bool> verifyInstallerSignature(QString path) override;
    bool openWithSystemHandler(const QString &path) override;

private:
    SignatureTrust _trust;
    SystemOpener _opener;
    mutable PrivateFolder _downloads;
};
