#include "services/linux_platform.h"

#include <QCoreApplication>
#include <QDir>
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

QString LinuxPlatform::applicationVersion() const {
    const QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        throw PlatformError("the application version is not set");
    return version;
}

// The system's temporary folder is shared by every user: a file there can be replaced between
// its check and its start. A folder made with mode 0700 under a fresh name cannot, and two
// clients never meet in it.
QString LinuxPlatform::temporaryDirectory() const {
    if (!_temporaryFolder) {
        auto folder =
            std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/drovik-XXXXXX"));
        if (!folder->isValid())
            return {};
        _temporaryFolder = std::move(folder);
    }
    return _temporaryFolder->path();
}

void LinuxPlatform::discardTemporaryDirectory() {
    _temporaryFolder.reset();
}

QCoro::Task<bool> LinuxPlatform::verifyInstallerSignature(QString path) {
    return verifyAuthenticode(std::move(path), _trust);
}

bool LinuxPlatform::openWithSystemHandler(const QString &path) {
    const bool started = _opener(QUrl::fromLocalFile(path));
    // The handler reads the file after this process has ended.
    if (started && _temporaryFolder && path.startsWith(_temporaryFolder->path() + QLatin1Char('/')))
        _temporaryFolder->setAutoRemove(false);
    return started;
}

// The event loop ends and main returns, so the process leaves through its normal shutdown.
void LinuxPlatform::exitProcess(int code) {
    QCoreApplication::exit(code);
}
