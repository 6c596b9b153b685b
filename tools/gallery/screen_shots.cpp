// Every full-window screen, in the application window at its opening size.
#include "app/drovik_app.h"
#include "auth/welcome_screen.h"
#include "boot/boot_screen.h"
#include "console/dashboard_screen.h"
#include "gallery.h"

namespace {

const QSize windowSize(1280, 720);

const GalleryArea screens(QStringLiteral("screen"), [] {
    return QList<GalleryShot>{
        {"boot", windowSize, [] { return new DrovikApp(new BootScreen); }},
        {"welcome", windowSize, [] { return new DrovikApp(new WelcomeScreen); }},
        {"console", windowSize,
         [] {
             ConsoleProfile profile{
                 QStringLiteral("operator_7"), QStringLiteral("1"), QStringLiteral("ИВАН"),
                 QStringLiteral("ПЕТРОВ"),     std::nullopt,        false};
             return new DrovikApp(new DrovikDashboardScreen(profile));
         }},
    };
});

} // namespace
