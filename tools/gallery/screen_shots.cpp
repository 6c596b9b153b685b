// Every full-window screen, in the application window at its opening size.
#include "app/drovik_app.h"
#include "auth/welcome_screen.h"
#include "console/dashboard_screen.h"
#include "gallery.h"
#include "gallery_services.h"

namespace {

ConsoleProfile sampleOperator() {
    return ConsoleProfile{QStringLiteral("operator_7"), QStringLiteral("1"), QStringLiteral("ИВАН"),
                          QStringLiteral("ПЕТРОВ"),     std::nullopt,        false};
}

const GalleryArea screens(QStringLiteral("screen"), [] {
    return QList<GalleryShot>{
        {"boot", windowSize(), [] { return new DrovikApp(galleryServices()); }},
        {"welcome", windowSize(),
         [] { return new DrovikApp(galleryServices(), new WelcomeScreen); }},
        {"console", windowSize(),
         [] {
             return new DrovikApp(galleryServices(),
                                  new DrovikDashboardScreen(galleryServices(), sampleOperator()));
         }},
        // Half-way from the welcome screen to the console: the console fades and zooms in.
        {"transition_half_way", windowSize(),
         [] { return new DrovikApp(galleryServices(), new WelcomeScreen); },
         [](QWidget *window) {
             auto *app = static_cast<DrovikApp *>(window);
             app->replaceScreen(new DrovikDashboardScreen(galleryServices(), sampleOperator()));
             app->transition()->freezeAt(0.5);
         }},
        // The notice at the window's foot, over the console it greets.
        {"console_notice", windowSize(),
         [] {
             return new DrovikApp(galleryServices(),
                                  new DrovikDashboardScreen(galleryServices(), sampleOperator()));
         },
         [](QWidget *window) {
             static_cast<DrovikApp *>(window)->showNotice(
                 QStringLiteral("СИНХРОНИЗАЦИЯ УСПЕШНА. ДОСТУП РАЗРЕШЕН."),
                 std::chrono::minutes(1));
         }},
    };
});

} // namespace
