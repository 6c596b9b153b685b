#include "platform/native_platform.h"

#include <QCoreApplication>
#include <QDesktopServices>

#include "platform/linux/keyring_job.h"
#include "platform/linux/keyring_process_backend.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/linux_window_system.h"

namespace NativePlatform {

std::optional<int> runHelperJobIfAsked(int argc, char *argv[]) {
    return KeyringJob::runIfAsked(argc, argv);
}

// Qt finds the desktop's platform plugin and its fonts (fontconfig) by itself.
void beforeApplication() {}

std::unique_ptr<Platform> updateServices() {
    return std::make_unique<LinuxPlatform>(SignatureTrust::builtIn(), &QDesktopServices::openUrl);
}

// libsecret is reached from a job process of the client's own binary (keyring_process_backend.h),
// known from /proc/self/exe alone; without it, from this process.
std::unique_ptr<SecureStoreBackend> secureStore() {
    return keyringStore(ownExecutable());
}

std::unique_ptr<WindowSystem> windowSystem() {
    return std::make_unique<LinuxWindowSystem>();
}

// fontconfig resolves the alias to a face that has Cyrillic (Nimbus Mono PS, say).
QString terminalFontFamily() {
    return QStringLiteral("Courier");
}

} // namespace NativePlatform
