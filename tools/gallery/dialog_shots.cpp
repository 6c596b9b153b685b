// The authentication dialog over the welcome screen, in each of its steps: as it opens, with an
// error line, and while a request is under way. The service's replies come from a local canned
// service, so every picture shows what the dialog makes of a real reply.
#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "app/drovik_app.h"
#include "auth/auth_modal.h"
#include "auth/welcome_screen.h"
#include "canned_service.h"
#include "core/manual_clock.h"
#include "gallery.h"
#include "gallery_services.h"
#include "kit/hacker_button.h"
#include "kit/hacker_input.h"
#include "services/services.h"

namespace {

const QByteArray enrolmentLink = "otpauth://totp/Drovik%20OS:neo?secret=JBSWY3DPEHPK3PXP"
                                 "&issuer=Drovik%20OS";

CannedService &service() {
    static CannedService instance;
    return instance;
}

// The dialog's requests go to the canned service.
Services &dialogServices() {
    return galleryServicesAt(service().baseUrl());
}

void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// What only the service's answer brings is waited for in real time.
void waitUntil(const std::function<bool()> &done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 6000)
        wait(20);
}

bool animating() {
    for (QWidget *window : QApplication::topLevelWidgets())
        for (const QAbstractAnimation *animation : window->findChildren<QAbstractAnimation *>())
            if (animation->state() == QAbstractAnimation::Running &&
                animation->totalDuration() >= 0)
                return true;
    return false;
}

// Moves the pictures' clock on a frame at a time, for at least the given time and until the fade
// and the size animation have ended; an endless animation (a busy indicator's) stands where
// that leaves it.
void settle(std::chrono::milliseconds atLeast = std::chrono::milliseconds(400)) {
    constexpr std::chrono::milliseconds frame(16);
    constexpr int mostFrames = 200;
    // An animation that the last input started takes its first step on the loop's next turn.
    QApplication::processEvents();
    const std::chrono::milliseconds until = galleryClock().now() + atLeast;
    for (int frames = 0; (galleryClock().now() < until || animating()) && frames < mostFrames;
         ++frames) {
        galleryClock().advance(frame);
        QApplication::processEvents();
    }
    // The height's last step reaches the dialog's own size as layout requests, posted one
    // parent at a time; each turn of the loop carries them one parent further.
    for (int turn = 0; turn < 4; ++turn)
        QApplication::processEvents();
}

void settleUntil(const std::function<bool()> &done) {
    waitUntil(done);
    settle();
}

AuthModal *dialogOf(QWidget *window) {
    return qobject_cast<AuthModal *>(static_cast<DrovikApp *>(window)->modalDialog());
}

AuthModal *open(QWidget *window) {
    auto *app = static_cast<DrovikApp *>(window);
    static_cast<WelcomeScreen *>(app->currentScreen())->connectButton()->click();
    settle();
    return dialogOf(window);
}

void type(AuthModal *dialog, const char *field, const QString &text) {
    dialog->findChild<HackerInput *>(QLatin1String(field))->setText(text);
}

void press(AuthModal *dialog) {
    for (HackerButton *button : dialog->findChildren<HackerButton *>())
        if (button->isVisibleTo(dialog))
            return button->click();
}

void toggle(AuthModal *dialog) {
    dialog->findChild<QAbstractButton *>(QStringLiteral("toggleLink"))->click();
    settle();
}

// Presses the step's button and waits for the outcome, or only for the busy state.
void submit(AuthModal *dialog, bool waitForOutcome = true) {
    press(dialog);
    if (waitForOutcome)
        settleUntil([dialog] { return !dialog->isLoading(); });
    else
        settle();
}

AuthModal *loggingIn(QWidget *window) {
    AuthModal *dialog = open(window);
    type(dialog, "identifier", QStringLiteral("neo"));
    type(dialog, "securityKey", QStringLiteral("red pill"));
    return dialog;
}

AuthModal *atCodeStep(QWidget *window) {
    service().answer(QStringLiteral("/login"), 401, R"({"error":"ТРЕБУЕТСЯ КОД 2FA"})");
    AuthModal *dialog = loggingIn(window);
    submit(dialog);
    return dialog;
}

AuthModal *registering(QWidget *window) {
    AuthModal *dialog = open(window);
    toggle(dialog);
    type(dialog, "identifier", QStringLiteral("neo"));
    type(dialog, "firstName", QStringLiteral("Thomas"));
    type(dialog, "lastName", QStringLiteral("Anderson"));
    type(dialog, "birthDate", QStringLiteral("11.03.1990"));
    type(dialog, "telegram", QStringLiteral("@neo"));
    type(dialog, "securityKey", QStringLiteral("red pill"));
    return dialog;
}

AuthModal *atQrStep(QWidget *window, const QByteArray &link = enrolmentLink) {
    service().answer(QStringLiteral("/register"), 200, R"({"totp_uri":")" + link + R"("})");
    AuthModal *dialog = registering(window);
    submit(dialog);
    return dialog;
}

// A secret store that refuses every call, as a locked or missing keyring does.
class RefusingStore final : public SecureStoreBackend {
public:
    QCoro::Task<std::optional<QString>> read(QString) override { throw refusal(); }
    QCoro::Task<> write(QString, QString) override { throw refusal(); }
    QCoro::Task<> remove(QString) override { throw refusal(); }

private:
    static SecureStorageError refusal() { return SecureStorageError("the keyring is locked"); }
};

// The dialog's services with a store that refuses every call.
Services &refusingStoreServices() {
    static SecureStorage refusing(std::make_unique<RefusingStore>());
    static Services services{dialogServices().api, refusing, dialogServices().platform,
                             dialogServices().clock};
    return services;
}

// The QR step after a confirmed code whose token the store refused.
void storeRefusedAtQrStep(QWidget *window) {
    AuthModal *dialog = atQrStep(window);
    service().answer(QStringLiteral("/register/verify"), 200,
                     R"({"username":"neo","level":"1","first_name":"Thomas","token":"t"})");
    type(dialog, "verifyCode", QStringLiteral("123456"));
    submit(dialog);
}

// The dialog over the welcome screen, in a window on the given services.
GalleryShot shot(const char *name, std::function<void(QWidget *)> prepare,
                 Services &(*services)() = dialogServices) {
    return {QLatin1String(name), windowSize(),
            [services] { return new DrovikApp(services(), new WelcomeScreen); },
            std::move(prepare)};
}

const GalleryArea dialogArea(QStringLiteral("dialog"), [] {
    return QList<GalleryShot>{
        shot("login", [](QWidget *window) { loggingIn(window); }),
        shot("login_error", [](QWidget *window) { submit(open(window)); }),
        shot("login_refused",
             [](QWidget *window) {
                 service().answer(QStringLiteral("/login"), 401, R"({"error":"доступ запрещён"})");
                 submit(loggingIn(window));
             }),
        shot("login_busy",
             [](QWidget *window) {
                 service().answer(QStringLiteral("/login"), 0);
                 submit(loggingIn(window), false);
             }),
        shot("code", [](QWidget *window) { atCodeStep(window); }),
        shot("code_error",
             [](QWidget *window) {
                 AuthModal *dialog = atCodeStep(window);
                 service().answer(QStringLiteral("/login"), 401, R"({"error":"код неверен"})");
                 type(dialog, "loginCode", QStringLiteral("123456"));
                 submit(dialog);
             }),
        shot("code_busy",
             [](QWidget *window) {
                 AuthModal *dialog = atCodeStep(window);
                 service().answer(QStringLiteral("/login"), 0);
                 type(dialog, "loginCode", QStringLiteral("123456"));
                 submit(dialog, false);
             }),
        shot("register",
             [](QWidget *window) {
                 AuthModal *dialog = open(window);
                 toggle(dialog);
             }),
        shot("register_date_error",
             [](QWidget *window) {
                 AuthModal *dialog = open(window);
                 toggle(dialog);
                 submit(dialog);
             }),
        shot("register_error",
             [](QWidget *window) {
                 service().answer(QStringLiteral("/register"), 409,
                                  R"({"error":"идентификатор занят"})");
                 submit(registering(window));
             }),
        shot("register_busy",
             [](QWidget *window) {
                 service().answer(QStringLiteral("/register"), 0);
                 submit(registering(window), false);
             }),
        shot("qr", [](QWidget *window) { atQrStep(window); }),
        shot("qr_error",
             [](QWidget *window) {
                 AuthModal *dialog = atQrStep(window);
                 service().answer(QStringLiteral("/register/verify"), 401,
                                  R"({"error":"код просрочен"})");
                 type(dialog, "verifyCode", QStringLiteral("123456"));
                 submit(dialog);
             }),
        shot("qr_without_link", [](QWidget *window) { atQrStep(window, QByteArray()); }),
        shot("qr_store_refused", storeRefusedAtQrStep, refusingStoreServices),
    };
});

} // namespace
