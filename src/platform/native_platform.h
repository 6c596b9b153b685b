#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class Platform;
class SecureStoreBackend;
class WindowSystem;

// The operating system's side of every interface the layers above use, made by the process's
// entry and handed to them. One implementation per operating system; the build picks it.
namespace NativePlatform {

// A job of a helper process of the client's own binary, when the arguments ask for one: its exit
// code. Call it first in main, before any application object exists.
std::optional<int> runHelperJobIfAsked(int argc, char *argv[]);

// Sets what the toolkit must know before the application object exists.
void beforeApplication();
// Whether a display the toolkit can open is there; without one it would abort. Errs towards
// yes: a false no would keep the client from starting at all.
bool displayAvailable();
// The token the desktop gave this start to bring a window to the front, empty when it gave
// none. Read before the application object exists, which takes it out of the environment.
QByteArray launchToken();

// The self-update's services: version, private folder, installer check, opening, exit. The signer
// is the build's pin of the installer's publisher (hex SHA-256 of its certificate), used where
// the client installs its own updates.
std::unique_ptr<Platform> updateServices(const QString &signerSha256);
// Where the log-in token is kept.
std::unique_ptr<SecureStoreBackend> secureStore();
std::unique_ptr<WindowSystem> windowSystem();
// The family that the look's "Courier" is on this system: monospaced, with Cyrillic.
QString terminalFontFamily();

} // namespace NativePlatform
