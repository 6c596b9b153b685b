#include "services/linux_platform.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QUrl>

LinuxPlatform::LinuxPlatform(SignatureTrust trust)
    : _trust(std::move(trust)) {}

QString LinuxPlatform::applicationVersion() const {
    const QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        throw PlatformError("the application version is not set");
    return version;
}

QString LinuxPlatform::temporaryDirectory() const {
    return QDir::tempPath();
}

QCoro::Task<bool> LinuxPlatform::verifyInstallerSignature(QString path) {
    return verifyAuthenticode(std::move(path), _trust);
}

bool LinuxPlatform::openWithSystemHandler(const QString &path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// The event loop ends and main returns, so the process leaves through its normal shutdown.
void LinuxPlatform::exitProcess(int code) {
    QCoreApplication::exit(code);
}
