#include <QApplication>
#include <QCursor>
#include <QScreen>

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

} // namespace

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(DROVIK_VERSION));
    DrovikApp::applyTheme();

    DrovikApp window;
    prepareWindow(window);
    window.show();
    window.raise();
    window.activateWindow();
    return application.exec();
}
