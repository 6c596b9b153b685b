#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <stdexcept>

// A platform query that cannot be answered (the version unknown, for instance).
class PlatformError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the self-update needs from the operating system. The product runs on the desktop
// implementation; tests install a double that records what would have been started or ended.
class Platform {
public:
    virtual ~Platform() = default;

    // The running program's product version, without a build number. Throws PlatformError.
    virtual QString applicationVersion() const = 0;
    virtual QString temporaryDirectory() const = 0;
    // Whether the executable at the path is signed by the publisher this build trusts.
    virtual QCoro::Task<bool> verifyInstallerSignature(QString path) = 0;
    // Hands the file to the system's handler; false when no handler could be started.
    virtual bool openWithSystemHandler(const QString &path) = 0;
    virtual void exitProcess(int code) = 0;

    static Platform &instance();
    static void setInstance(std::unique_ptr<Platform> platform);
};
