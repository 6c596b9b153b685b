/*
 * Plays an operator's session against the live window by sending it clicks and key presses, then
 * polling until the expected state appears. Waits that span a change of screen look the current
 * one up again, and they run the event loop, so the application keeps working meanwhile. Order
 * matters: the dialog round trip and the log-in start from the welcome screen, while module
 * switching and the log-out need the console that a successful log-in leaves on show. The log-out
 * ends on the welcome screen, ready for another round.
 */
#include "soak_driver.h"

#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <cstdio>

#include "app/drovik_app.h"
#include "app/modal_overlay.h"
#include "auth/auth_modal.h"
#include "auth/welcome_screen.h"
#include "console/console_sidebar.h"
#include "console/dashboard_screen.h"
#include "kit/hacker_button.h"
#include "kit/hacker_input.h"
#include "kit/sidebar_item.h"
#include "kit/text_link.h"
#include "totp.h"

namespace {

// Longer than any answer of the dev service, whose digests take about a second each.
constexpr int stepTimeoutMs = 30'000;

// Keys go to the inner line edit, one press and release per character. A field that is not found
// is passed over silently, so its absence shows in the wait that follows.
void type(QWidget *dialog, const char *field, const QString &text) {
    if (auto *input = dialog->findChild<HackerInput *>(QLatin1String(field)))
        QTest::keyClicks(input->lineEdit(), text);
}

// The dialog's step button while it shows, not while a progress indicator stands in its place.
void pressStepButton(QWidget *dialog) {
    for (HackerButton *button : dialog->findChildren<HackerButton *>())
        if (button->isVisibleTo(dialog)) {
            QTest::mouseClick(button, Qt::LeftButton);
            // The list was taken before the click, whose handlers may change the dialog's buttons;
            // leaving here also keeps it to one press per call.
            return;
        }
}

} // namespace

SoakDriver::SoakDriver(DrovikApp &window)
    : _window(window) {}

bool SoakDriver::_waitFor(const std::function<bool()> &condition, const char *what) {
    // The message is printed only on a timeout, and its false then becomes the result.
    return QTest::qWaitFor(condition, stepTimeoutMs) || _missed(what);
}

bool SoakDriver::_missed(const char *what) {
    std::fprintf(stderr, "soak: %s did not happen\n", what);
    return false;
}

// Null while another kind of screen is current, so the waits also use it as a test.
WelcomeScreen *SoakDriver::_welcome() const {
    return qobject_cast<WelcomeScreen *>(_window.currentScreen());
}

DrovikDashboardScreen *SoakDriver::_console() const {
    return qobject_cast<DrovikDashboardScreen *>(_window.currentScreen());
}

bool SoakDriver::openAndCancelDialog() {
    if (!_waitFor([this] { return _welcome() && _welcome()->isEnabled(); },
                  "the welcome screen taking input"))
        return false;
    QTest::mouseClick(_welcome()->connectButton(), Qt::LeftButton);
    auto *dialog = qobject_cast<AuthModal *>(_window.modalDialog());
    if (!dialog)
        return _missed("the dialog opening");
    QTest::qWait(ModalOverlay::fadeMs);
    if (auto *cancel = dialog->findChild<TextLink *>(QStringLiteral("cancelLink")))
        QTest::mouseClick(cancel, Qt::LeftButton);
    // The dialog stops being reported as soon as its fade-out starts, but the screen is enabled
    // only after the fade, so both are checked.
    return _waitFor([this] { return !_window.modalDialog() && _welcome()->isEnabled(); },
                    "the dialog closing");
}

bool SoakDriver::logIn(const SoakOperator &who) {
    if (!_waitFor([this] { return _welcome() && _welcome()->isEnabled(); },
                  "the welcome screen taking input"))
        return false;
    QTest::mouseClick(_welcome()->connectButton(), Qt::LeftButton);
    // The dialog may be deleted while a wait runs the event loop; the guarded pointer then turns
    // null instead of dangling.
    QPointer<AuthModal> dialog = qobject_cast<AuthModal *>(_window.modalDialog());
    if (!dialog)
        return _missed("the dialog opening");
    type(dialog, "identifier", who.login);
    type(dialog, "securityKey", who.key);
    pressStepButton(dialog);
    if (!_waitFor(
            [&] {
                return dialog && dialog->currentStep() == AuthStep::login2FA &&
                       !dialog->isLoading();
            },
            "the one-time code step"))
        return false;
    // The enrolment spent this time step's code; the service also takes the next step's, which
    // spares a wait of up to 30 s for it.
    type(dialog, "loginCode",
         totp::codeAt(who.secret, QDateTime::currentSecsSinceEpoch() + totp::stepSeconds));
    pressStepButton(dialog);
    // A running transition still covers the new screen, so the console counts as reached only once
    // it is gone.
    if (_waitFor([this] { return _console() && !_window.transition(); }, "the console"))
        return true;
    if (dialog)
        if (auto *error = dialog->findChild<QLabel *>(QStringLiteral("errorLine")))
            std::fprintf(stderr, "soak: the dialog says \"%s\"\n", qPrintable(error->text()));
    return false;
}

bool SoakDriver::switchModules(int count) {
    DrovikDashboardScreen *console = _console();
    if (!console)
        return _missed("the console");
    const QList<SidebarItem *> items = console->menuItems().values();
    auto *menu = console->findChild<ConsoleSidebar *>()->menuArea();
    for (int choice = 0; choice < count; ++choice) {
        // Starts at the entry after home and wraps around: with 5 entries, choices 0 to 5 click
        // entries 1, 2, 3, 4, 0, 1.
        SidebarItem *item = items.at((choice + 1) % items.size());
        menu->ensureWidgetVisible(item);
        QTest::mouseClick(item, Qt::LeftButton, {}, item->rect().center());
        // One turn of the event loop per choice, as between an operator's clicks: the new module
        // is drawn and the one it replaced deleted.
        QCoreApplication::processEvents();
        // Processing events alone does not carry out deletions requested with deleteLater here, so
        // replaced modules would pile up over the run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    SidebarItem *home = items.constFirst();
    menu->ensureWidgetVisible(home);
    QTest::mouseClick(home, Qt::LeftButton, {}, home->rect().center());
    return _waitFor([console] { return console->activeIndex() == 0; }, "the home module");
}

bool SoakDriver::logOut() {
    DrovikDashboardScreen *console = _console();
    if (!console)
        return _missed("the console");
    // The button is found by its label; if none carries it, nothing is clicked and the wait below
    // times out.
    for (HackerButton *button : console->findChildren<HackerButton *>())
        if (button->text() == QLatin1String("[ TERMINATE_SESSION ]"))
            QTest::mouseClick(button, Qt::LeftButton);
    return _waitFor([this] { return _welcome() && !_window.transition(); },
                    "the welcome screen after the log-out");
}
