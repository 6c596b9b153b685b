#pragma once

#include "services/installer_signature.h"
#include "services/platform.h"

// The desktop platform: Qt's application data, the system's temporary folder, osslsigncode for
// Authenticode signatures, and the desktop's handler for opening files.
class LinuxPlatform final : public Platform {
public:
    explicit LinuxPlatform(SignatureTrust trust = SignatureTrust::builtIn());

    QString applicationVersion() const override;
    QString temporaryDirectory() const override;
    QCoro::Task<bool> verifyInstallerSignature(QString path) override;
    bool openWithSystemHandler(const QString &path) override;
    void exitProcess(int code) override;

private:
    SignatureTrust _trust;
};
