#pragma once

#include <QTemporaryDir>
#include <memory>

#include "services/installer_signature.h"
#include "services/platform.h"

// The desktop platform: Qt's application data, a private folder of this run under the system's
// temporary folder, osslsigncode for Authenticode signatures, and the desktop's handler for
// opening files.
class LinuxPlatform final : public Platform {
public:
    explicit LinuxPlatform(SignatureTrust trust = SignatureTrust::builtIn());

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
    mutable std::unique_ptr<QTemporaryDir> _temporaryFolder;
};
