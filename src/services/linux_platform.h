#pragma once

#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "services/installer_signature.h"
#include "services/platform.h"

class QUrl;

// The desktop platform: Qt's application data, a private folder of this run under the system's
// temporary folder, osslsigncode for Authenticode signatures, and the desktop's handler for
// opening files.
class LinuxPlatform final : public Platform {
public:
    // Hands a file to the desktop's handler; the application layer passes the toolkit's own, which
    // this layer cannot reach. Without one, `xdg-open` is started.
    using SystemOpener = std::function<bool(const QUrl &)>;

    explicit LinuxPlatform(SignatureTrust trust = SignatureTrust::builtIn(),
                           SystemOpener opener = {});

    QString applicationVersion() const override;
    // Made on first use, readable by this user alone, and removed when the process ends unless a
    // file in it was handed to the system's handler.
    QString temporaryDirectory() const override;
    void discardTemporaryDirectory() override;
    QCoro::Task<bool> verifyInstallerSignature(QString path) override;
    bool openWithSystemHandler(const QString &path) override;
    void exitProcess(int code) override;

private:
    SignatureTrust _trust;
    SystemOpener _opener;
    mutable std::unique_ptr<QTemporaryDir> _temporaryFolder;
};
