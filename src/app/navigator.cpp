#include "app/navigator.h"

#include "app/drovik_app.h"
#include "auth/welcome_screen.h"
#include "boot/boot_screen.h"
#include "console/dashboard_screen.h"
#include "console/menu_icons.h"

using namespace std::chrono_literals;

namespace {

// A log-out whose removal did not remove: the console stays, and says why.
const QString logoutFailedNotice =
    QStringLiteral("ВЫХОД НЕ ВЫПОЛНЕН: ТОКЕН НЕ УДАЛЁН ИЗ ХРАНИЛИЩА КЛЮЧЕЙ");

} // namespace

Navigator::Navigator(DrovikApp &window, Services &services)
    : QObject(&window)
    , _window(window)
    , _services(services) {}

void Navigator::start(QWidget *firstScreen) {
    _show([this, firstScreen]() -> QWidget * {
        return firstScreen ? firstScreen : new BootScreen(_services);
    });
}

void Navigator::_show(const std::function<QWidget *()> &build) {
    _window.replaceScreen([this, &build] {
        QWidget *screen = build();
        if (auto *boot = qobject_cast<BootScreen *>(screen))
            _follow(boot);
        else if (auto *welcome = qobject_cast<WelcomeScreen *>(screen))
            _follow(welcome);
        else if (auto *console = qobject_cast<DrovikDashboardScreen *>(screen))
            _follow(console);
        return screen;
    });
}

// A screen on its way out (replaced, waiting to be deleted) leads nowhere.
bool Navigator::_isCurrent(const QWidget *screen) const {
    return _window.currentScreen() == screen;
}

void Navigator::_follow(BootScreen *boot) {
    // The boot's pause leaves time to decode the console menu's emoji, the bulk of building and
    // picturing the console, so that the page transition can start as soon as the token is
    // accepted. Only where a token is kept: on the welcome screen they would take memory.
    connect(boot, &BootScreen::consoleLikely, this,
            [boot] { MenuIcons::drawAhead(boot->devicePixelRatioF()); });
    connect(boot, &BootScreen::consoleReady, this, [this, boot](const ConsoleProfile &console) {
        if (_isCurrent(boot))
            _show([this, console] { return new DrovikDashboardScreen(_services, console); });
    });
    connect(boot, &BootScreen::welcomeNeeded, this, [this, boot] {
        if (_isCurrent(boot))
            _show([] { return new WelcomeScreen; });
    });
}

void Navigator::_follow(WelcomeScreen *welcome) {
    connect(welcome, &WelcomeScreen::connectRequested, this, [this, welcome] {
        if (_isCurrent(welcome))
            _openAuthDialog();
    });
}

void Navigator::_follow(DrovikDashboardScreen *console) {
    connect(console, &DrovikDashboardScreen::loggedOut, this, [this, console] {
        if (_isCurrent(console))
            _show([] { return new WelcomeScreen; });
    });
    connect(console, &DrovikDashboardScreen::logoutFailed, this, [this, console] {
        if (_isCurrent(console))
            _window.showNotice(logoutFailedNotice, 4s);
    });
}

// Every opening is a new dialog, so nothing typed into a cancelled one comes back. Only the
// dialog open now is followed: one fading out has had its say.
void Navigator::_openAuthDialog() {
    auto *dialog = new AuthModal(_services, AuthStep::loginCreds);
    connect(dialog, &AuthModal::cancelRequested, this, [this, dialog] {
        if (_window.modalDialog() == dialog)
            _window.closeModal();
    });
    connect(dialog, &AuthModal::loginCompleted, this,
            [this, dialog](const ConsoleProfile &console, LoginCompletion::Welcome welcome) {
                if (_window.modalDialog() == dialog)
                    _enterConsole(console, welcome);
            });
    _window.openModal(dialog);
}

void Navigator::_enterConsole(const ConsoleProfile &console, LoginCompletion::Welcome welcome) {
    if (welcome == LoginCompletion::Welcome::registration)
        _window.showNotice(QStringLiteral("СИНХРОНИЗАЦИЯ УСПЕШНА. ДОСТУП РАЗРЕШЕН."), 4s);
    _window.closeModal();
    _show([this, console] { return new DrovikDashboardScreen(_services, console); });
}
