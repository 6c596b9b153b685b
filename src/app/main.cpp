#include <QApplication>
#include <QCommandLineParser>
#include <QCursor>
#include <QScreen>

#include <cstdio>
#include <cstdlib>

#include "app/drovik_app.h"
#include "app/edge_resize.h"
#include "kit/theme.h"
#include "kit/window_system.h"
#include "platform/allocator_policy.h"
#include "platform/backing_store_warm_up.h"
#include "platform/font_warm_up.h"
#include "platform/native_platform.h"
#include "platform/process_protection.h"
#include "platform/single_instance.h"
#include "services/platform.h"
#include "services/secure_storage.h"

namespace {

// The display that holds the pointer, else the primary one.
QScreen *screenForNewWindow() {
    if (QScreen *underPointer = QGuiApplication::screenAt(QCursor::pos()))
        return underPointer;
    return QGuiApplication::primaryScreen();
}

// The window options, in order, before the window is first shown: no native title bar, the
// normal state, 1280x720 centred on the pointer's display, at least 1024x600, a transparent
// native background wherever the desktop can show one, and a taskbar entry.
void prepareWindow(DrovikApp &window) {
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window.setWindowState(Qt::WindowNoState);
    window.resize(1280, 720);
    if (QScreen *screen = screenForNewWindow()) {
        QRect frame(QPoint(), window.size());
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
    window.setMinimumSize(1024, 600);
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
    FontWarmUp fonts;
    NativePlatform::beforeApplication();
    QApplication application(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(DROVIK_VERSION));
    SingleInstance instance(QStringLiteral("drovik"));
    if (!instance.isGuarded())
        std::fprintf(stderr, "drovik: no runtime folder of this user's alone (XDG_RUNTIME_DIR): "
                             "running without the one-client guard\n");
    if (!instance.isFirst()) {
        if (!instance.activateFirst())
            std::fprintf(stderr, "drovik: another client holds the lock but does not answer\n");
        return EXIT_SUCCESS;
    }
    // Lets a Wayland compositor match the window to the installed desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("os.drovik.client"));
    fonts.finish();
    Theme::terminalFamily() = NativePlatform::terminalFontFamily();
    WindowSystem::install(NativePlatform::windowSystem());
    DrovikApp::applyTheme();
    SecureStorage::setBackend(NativePlatform::secureStore());
    Platform::setInstance(NativePlatform::updateServices());

    DrovikApp window;
    prepareWindow(window);
    window.show();
    new BackingStoreWarmUp(window);
    new EdgeResize(&window);
    window.raise();
    window.activateWindow();
    QObject::connect(&instance, &SingleInstance::activationRequested, &window, [&window] {
        if (window.isMinimized())
            window.showNormal();
        window.raise();
        window.activateWindow();
    });
    return application.exec();
}
