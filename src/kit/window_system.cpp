#include "kit/window_system.h"

#include <QGuiApplication>
#include <QWindow>

namespace {

std::unique_ptr<WindowSystem> &installedWindowSystem() {
    static std::unique_ptr<WindowSystem> system = std::make_unique<WindowSystem>();
    return system;
}

} // namespace

void WindowSystem::endSystemMoveOrResize(QWindow *) {}

bool WindowSystem::showsTranslucency() const {
    return true;
}

// Wayland lets no client place its own window: there the compositor moves it or nothing does.
bool WindowSystem::placesOwnWindow() const {
    return !QGuiApplication::platformName().startsWith(u"wayland");
}

void WindowSystem::activate(QWindow *window, const QByteArray &) {
    if (window)
        window->requestActivate();
}

WindowSystem &WindowSystem::current() {
    return *installedWindowSystem();
}

void WindowSystem::install(std::unique_ptr<WindowSystem> system) {
    installedWindowSystem() = system ? std::move(system) : std::make_unique<WindowSystem>();
}
