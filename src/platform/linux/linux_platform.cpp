#include "platform/linux/linux_platform.h"

QString LinuxPlatform::temporaryDirectory() const {
    return _downloads.path();
}

void LinuxPlatform::discardTemporaryDirectory() {
    _downloads.discard();
}

// The service's installer is a Windows program: nothing here may run it.
QCoro::Task<bool> LinuxPlatform::verifyInstallerSignature(QString) {
    co_return false;
}

bool LinuxPlatform::openWithSystemHandler(const QString &) {
    return false;
}
