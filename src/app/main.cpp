#include <QApplication>
#include <QCommandLineParser>
#include <QCursor>
#include <QDir>
#include <QScreen>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/drovik_app.h"
#include "app/edge_resize.h"
#include "app/window_placement.h"
#include "core/precise_clock.h"
#include "kit/theme.h"
#include "kit/window_system.h"
#include "platform/allocator_policy.h"
#include "platform/backing_store_warm_up.h"
#include "platform/font_warm_up.h"
#include "platform/native_platform.h"
#include "platform/private_folder.h"
#include "platform/process_protection.h"
#include "platform/single_instance.h"
#include "platform/termination_signals.h"
#include "services/services.h"

namespace {

// The display that holds the pointer, else the primary one.
QScreen *screenForNewWindow() {
    if (QScreen *underPointer = QGuiApplication::screenAt(QCursor::pos()))
        return underPointer;
    return QGuiApplication::primaryScreen();
}

// The window options, in order, before the window is first shown: no native title bar, the
// normal state, 1280x720 (less on a smaller screen) centred on the pointer's display, at least
// 1024x600, a transparent native background wherever the desktop can show one, and a taskbar
// entry.
void prepareWindow(DrovikApp &window) {
    constexpr QSize preferredSize(1280, 720);
    constexpr QSize minimumSize(1024, 600);
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window.setWindowState(Qt::WindowNoState);
    window.resize(preferredSize);
    if (QScreen *screen = screenForNewWindow())
        window.setGeometry(
            firstWindowGeometry(screen->availableGeometry(), preferredSize, minimumSize));
    window.setMinimumSize(minimumSize);
    if (WindowSystem::current().showsTranslucency())
        window.setAttribute(Qt::WA_TranslucentBackground);
}

// Answers --help and --version, and refuses an unknown option, without a display: only a core
// application exists here, and Qt's parser ends the process in each of these cases. Yields
// false for a stray argument.
bool argumentsAccepted(int argc, char *argv[]) {
    QCoreApplication arguments(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(DROVIK_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Desktop client for the Drovik OS service."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.process(arguments);
    const QStringList stray = parser.positionalArguments();
    if (!stray.isEmpty())
        std::fprintf(stderr, "drovik: unexpected argument '%s'\n", qPrintable(stray.constFirst()));
    return stray.isEmpty();
}

} // namespace

int main(int argc, char *argv[]) {
    process_protection::keepMemoryPrivate();
    allocator_policy::returnLargeBlocksWhenFreed();
    if (const std::optional<int> exitCode = NativePlatform::runHelperJobIfAsked(argc, argv))
        return *exitCode;
    if (argc > 1 && !argumentsAccepted(argc, argv))
        return EXIT_FAILURE;
    if (!NativePlatform::displayAvailable()) {
        std::fprintf(stderr, "drovik: no display found: start it in a desktop session (X11 or "
                             "Wayland)\n");
        return EXIT_FAILURE;
    }
    const QByteArray launchToken = NativePlatform::launchToken();
    FontWarmUp fonts;
    NativePlatform::beforeApplication();
    QApplication application(argc, argv);
    // The session ends its programs this way at log-out: a normal end, whatever was under way.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::requested, &application,
                     [] { QCoreApplication::exit(EXIT_SUCCESS); });
    QApplication::setApplicationVersion(QStringLiteral(DROVIK_VERSION));
    SingleInstance instance(QStringLiteral("drovik"));
    if (!instance.isGuarded())
        std::fprintf(stderr, "drovik: no runtime folder of this user's alone (XDG_RUNTIME_DIR): "
                             "running without the one-client guard\n");
    if (!instance.isFirst()) {
        if (!instance.activateFirst(launchToken))
            std::fprintf(stderr, "drovik: another client holds the lock but does not answer\n");
        return EXIT_SUCCESS;
    }
    // Holding the lock, this is the only client of the user's that runs: the download folders
    // left by earlier runs that were killed belong to no one now.
    if (instance.isGuarded())
        PrivateFolder::removeStale(QDir::tempPath());
    // Lets a Wayland compositor match the window to the installed desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("os.drovik.client"));
    fonts.finish();
    Theme::terminalFamily() = NativePlatform::terminalFontFamily();
    WindowSystem::install(NativePlatform::windowSystem());
    DrovikApp::applyTheme();
    ApiService api(ApiService::builtInBaseUrl());
    SecureStorage storage(NativePlatform::secureStore());
    std::unique_ptr<Platform> platform =
        NativePlatform::updateServices(QStringLiteral(DROVIK_UPDATE_SIGNER_SHA256));
    PreciseClock clock;
    Services services{api, storage, *platform, clock};
    // The download folder goes with the platform's services, here rather than after main:
    // Windows ends the process right after this signal at the end of a session. Nothing runs on
    // the services after it; elsewhere the event loop has already ended.
    QObject::connect(&application, &QCoreApplication::aboutToQuit,
                     [&platform] { platform.reset(); });

    DrovikApp window(services);
    DrovikApp::applyIcon();
    prepareWindow(window);
    window.show();
    new BackingStoreWarmUp(window);
    new EdgeResize(&window);
    window.raise();
    window.activateWindow();
    QObject::connect(&instance, &SingleInstance::activationRequested, &window,
                     [&window](const QByteArray &token) {
                         if (window.isMinimized())
                             window.showNormal();
                         window.raise();
                         WindowSystem::current().activate(window.windowHandle(), token);
                     });
    return application.exec();
}
