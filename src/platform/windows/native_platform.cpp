#include "platform/native_platform.h"

#include <QtGlobal>

#include "kit/window_system.h"
#include "platform/windows/windows_platform.h"
#include "services/keychain_backend.h"

namespace NativePlatform {

std::optional<int> runHelperJobIfAsked(int, char *[]) {
    return std::nullopt;
}

// FreeType draws the type as on Linux, the look's reference, colour emoji bitmaps of the console's
// menu font included. Qt's default GDI engine crashed under Wine as soon as the console's menu
// font was used (a bad read in QString::fromUtf16). An operator's own QT_QPA_PLATFORM wins.
void beforeApplication() {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "windows:fontengine=freetype");
}

// A Windows desktop always has its display.
bool displayAvailable() {
    return true;
}

// Windows hands the right to come to the front on by AllowSetForegroundWindow, not by a token.
QByteArray launchToken() {
    return {};
}

std::unique_ptr<Platform> updateServices(const QString &signerSha256) {
    return std::make_unique<WindowsPlatform>(signerSha256);
}

// The Credential Manager, in the window's own process: it brings no libraries that stay behind.
// It names a credential by its key alone, which the client's own name makes its own.
std::unique_ptr<SecureStoreBackend> secureStore() {
    return std::make_unique<KeychainBackend>(KeychainBackend::defaultJobDeadline,
                                             QStringLiteral("Drovik OS/"));
}

// Qt's own window handling does all the client needs: moves and resizes end with the button's
// release, and the desktop composites every window.
std::unique_ptr<WindowSystem> windowSystem() {
    return std::make_unique<WindowSystem>();
}

// Windows' "Courier" is a bitmap face of three sizes without Cyrillic.
QString terminalFontFamily() {
    return QStringLiteral("Courier New");
}

} // namespace NativePlatform
