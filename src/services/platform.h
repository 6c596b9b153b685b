#pragma once

#include <QCoroTask>
#include <QString>
#include <stdexcept>

#include "services/installer_download.h"

// A platform query that cannot be answered (the version unknown, for instance).
class PlatformError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the self-update needs from the operating system. The product runs on the implementation
// of its operating system; tests hand in a double that records what would have been started or
// ended.
class Platform {
public:
    virtual ~Platform() = default;

    // The running program's product version, without a build number: the application's.
    // Throws PlatformError.
    virtual QString applicationVersion() const;
    // A folder of this run that no other user can enter or change, so that a file checked there
    // stays the file that was checked. Empty when there is none.
    virtual QString temporaryDirectory() const = 0;
    // Removes the temporary directory with all it holds, after an update that failed; the next
    // query gives a fresh one.
    virtual void discardTemporaryDirectory() = 0;
    // Whether the client replaces itself with the service's installer. Where it does not (a
    // package manager updates it), a newer version is only pointed out and nothing is fetched.
    virtual bool installsOwnUpdates() const = 0;
    // What the installer download may take.
    virtual DownloadLimits installerDownloadLimits() const { return {}; }
    // Whether the executable at the path is signed by the publisher this build trusts.
    virtual QCoro::Task<bool> verifyInstallerSignature(QString path) = 0;
    // Hands the file to the system's handler; false when no handler could be started.
    virtual bool openWithSystemHandler(const QString &path) = 0;
    // Ends the event loop, so that main returns and the process leaves through its normal
    // shutdown.
    virtual void exitProcess(int code);
};

// A platform whose package manager updates the client: no folder to download into, no installer
// trusted, nothing opened.
class PackageManagedPlatform final : public Platform {
public:
    bool installsOwnUpdates() const override { return false; }
    QString temporaryDirectory() const override { return {}; }
    void discardTemporaryDirectory() override {}
    QCoro::Task<bool> verifyInstallerSignature(QString) override { co_return false; }
    bool openWithSystemHandler(const QString &) override { return false; }
};
