#include "platform/linux/linux_platform.h"

#include <QProcess>
#include <QUrl>

namespace {

bool startXdgOpen(const QUrl &url) {
    return QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString()});
}

} // namespace

LinuxPlatform::LinuxPlatform(SignatureTrust trust, SystemOpener opener)
    : _trust(std::move(trust))
    , _opener(opener ? std::move(opener) : SystemOpener(startXdgOpen)) {}

QString LinuxPlatform::temporaryDirectory() const {
    return _downloads.path();
}

void LinuxPlatform::discardTemporaryDirectory() {
    _downloads.discard();
}

QCoro::Task<bool> LinuxPlatform::verifyInstallerSignature(QString path) {
    return verifyAuthenticode(std::move(path), _trust);
}

bool LinuxPlatform::openWithSystemHandler(const QString &path) {
    const bool started = _opener(QUrl::fromLocalFile(path));
    // The handler reads the file after this process has ended.
    if (started)
        _downloads.keepFor(path);
    return started;
}
