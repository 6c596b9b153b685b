#include <QApplication>
#include <QCommandLineParser>
#include <QCursor>
#include <QScreen>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "drovik_app.h"

namespace {

// The display that holds the pointer, else the primary one.
QScreen *screenForNewWindow() {
    if (QScreen *underPointer = QGuiApplication::screenAt(QCursor::pos()))
        return underPointer;
    return QGuiApplication::primaryScreen();
}

// The window options, in order, before the window is first shown: no native title bar, the
// normal state, 1280x720 centred on the pointer's display, at least 1024x600, a transparent
// native background, and a taskbar entry.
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
    window.setAttribute(Qt::WA_TranslucentBackground);
}

// Answers --version and --help and refuses anything else, without a display: only a core
// application exists while the arguments are read. Yields the exit code when the process ends
// here; a start without arguments never gets this far.
std::optional<int> answerCommandLine(int argc, char *argv[]) {
    QCoreApplication arguments(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(DROVIK_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Desktop client for the Drovik OS service."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "drovik: %s\n", qPrintable(parser.errorText()));
        return EXIT_FAILURE;
    }
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "drovik: unexpected argument '%s'\n",
                     qPrintable(parser.positionalArguments().constFirst()));
        return EXIT_FAILURE;
    }
    if (parser.isSet(help))
        parser.showHelp(EXIT_SUCCESS);
    if (parser.isSet(version))
        parser.showVersion();
    return std::nullopt;
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc > 1) {
        if (const std::optional<int> exitCode = answerCommandLine(argc, argv))
            return *exitCode;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(DROVIK_VERSION));
    // Lets a Wayland compositor match the window to the installed desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("os.drovik.client"));
    DrovikApp::applyTheme();

    DrovikApp window;
    prepareWindow(window);
    window.show();
    window.raise();
    window.activateWindow();
    return application.exec();
}
