#include "platform/native_platform.h"

#include <QCoreApplication>

#include "platform/linux/display_probe.h"
#include "platform/linux/keyring_job.h"
#include "platform/linux/keyring_process_backend.h"
#include "platform/linux/linux_window_system.h"
#include "services/platform.h"

namespace NativePlatform {

std::optional<int> runHelperJobIfAsked(int argc, char *argv[]) {
    return KeyringJob::runIfAsked(argc, argv);
}

// Qt finds the desktop's platform plugin and its fonts (fontconfig) by itself.
void beforeApplication() {}

bool displayAvailable() {
    return DisplayProbe::available();
}

// Wayland's xdg-activation token, else the X11 startup notification's id.
QByteArray launchToken() {
    const QByteArray wayland = qgetenv("XDG_ACTIVATION_TOKEN");
    return wayland.isEmpty() ? qgetenv("DESKTOP_STARTUP_ID") : wayland;
}

// The package manager updates the client here: no installer is trusted, so no signer either.
std::unique_ptr<Platform> updateServices(const QString &) {
    return std::make_unique<PackageManagedPlatform>();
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
