/*
 * Finds out whether a display can be reached by trying to connect, with no application object
 * needed. An explicit choice of another platform settles it first, then the Wayland socket, then
 * the X server, and the first success ends the search. Connections opened here serve only as the
 * test and are closed before the answer is returned.
 */
#include "platform/linux/display_probe.h"

#include <QByteArrayList>
#include <QtGlobal>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

// A QT_QPA_PLATFORM list ("wayland;xcb", "offscreen:size=...") that names a platform other than
// the desktop's two, which may run without any display server.
bool namesOtherPlatform(const QByteArray &platforms) {
    for (const QByteArray &entry : platforms.split(';')) {
        // "offscreen:size=800x600" is cut to "offscreen" and counts as another platform;
        // "wayland-egl;xcb" holds none.
        const QByteArray name = entry.split(':').constFirst().trimmed();
        if (!name.isEmpty() && name != "xcb" && !name.startsWith("wayland"))
            return true;
    }
    return false;
}

// libwayland's rule: $WAYLAND_DISPLAY (default wayland-0) in $XDG_RUNTIME_DIR unless absolute.
bool waylandAnswers() {
    QByteArray name = qgetenv("WAYLAND_DISPLAY");
    if (name.isEmpty())
        name = "wayland-0";
    if (!name.startsWith('/')) {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (runtime.isEmpty())
            return false;
        name = runtime + '/' + name;
    }
    sockaddr_un address = {};
    // A path as long as the whole array is refused too, which keeps a terminating zero from the
    // zeroed address.
    if (size_t(name.size()) >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return false;
    const bool connected =
        ::connect(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(socket);
    return connected;
}

bool x11Answers() {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    // xcb_connect() returns an object even on failure, so the error is asked for separately and
    // the disconnect is due either way.
    const bool answered = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answered;
}

} // namespace

namespace DisplayProbe {

bool available() {
    return namesOtherPlatform(qgetenv("QT_QPA_PLATFORM")) || waylandAnswers() || x11Answers();
}

} // namespace DisplayProbe
