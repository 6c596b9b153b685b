// Every full-window screen, in the application window at its opening size.
#include "boot_screen.h"
#include "drovik_app.h"
#include "gallery.h"
#include "screens/dashboard_screen.h"
#include "welcome_screen.h"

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
