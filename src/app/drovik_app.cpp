#include "app/drovik_app.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

#include "app/modal_overlay.h"
#include "app/navigator.h"
#include "app/notice_bar.h"
#include "app/page_transition.h"
#include "kit/theme.h"

DrovikApp::DrovikApp(Services &services, QWidget *firstScreen) {
    setWindowFlag(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_OpaquePaintEvent);
    _notice = new NoticeBar(this);
    _navigator = new Navigator(*this, services);
    _navigator->start(firstScreen);
    // Screen readers name the window by the application; the window itself keeps no title.
    // Named after the first screen is under way: the first thing screen readers are told of
    // starts the accessibility bridge, which waits for the session bus.
    setAccessibleName(applicationTitle);
}

void DrovikApp::applyTheme() {
    QApplication::setApplicationName(programName);
    QApplication::setApplicationDisplayName(applicationTitle);
    QApplication::setStyle(QStringLiteral("Fusion"));
    QPalette palette;
    palette.setColor(QPalette::Window, Theme::screenBlack);
    palette.setColor(QPalette::Base, Theme::screenBlack);
    palette.setColor(QPalette::WindowText, Theme::terminalGreen);
    palette.setColor(QPalette::Text, Theme::terminalGreen);
    palette.setColor(QPalette::ButtonText, Theme::terminalGreen);
    palette.setColor(QPalette::Button, Theme::screenBlack);
    palette.setColor(QPalette::Highlight, Theme::darkGreen);
    palette.setColor(QPalette::HighlightedText, Theme::white);
    QApplication::setPalette(palette);
    QApplication::setFont(Theme::font(14));
}

void DrovikApp::applyIcon() {
    QApplication::setWindowIcon(applicationIcon());
}

QIcon DrovikApp::applicationIcon() {
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1x%1/apps/drovik.png").arg(size), QSize(size, size));
    return icon;
}

void DrovikApp::replaceScreen(QWidget *screen) {
    replaceScreen([screen] { return screen; });
}

void DrovikApp::replaceScreen(const std::function<QWidget *()> &build) {
    PageTransition *transition = nullptr;
    if (_screen) {
        // Only a screen that was on show is seen leaving.
        if (isVisible() && _screen->isVisible()) {
            delete _transition;
            _transition = transition = new PageTransition(_screen->grab(), this);
            transition->stackUnder(_modal ? static_cast<QWidget *>(_modal) : _notice);
        }
        // Hidden at once: the leaving screen takes no more input and is not drawn again.
        _screen->hide();
        _screen->deleteLater();
    }
    QWidget *screen = build();
    _screen = screen;
    screen->setParent(this);
    screen->setGeometry(rect());
    screen->show();
    screen->lower(); // overlays (dialog, notice) stay above every screen
    screen->setEnabled(!_modal);
    if (transition)
        transition->setNewScreen(screen);
}

void DrovikApp::openModal(QWidget *dialog) {
    if (_modal)
        _modal->dismiss();
    _modal = new ModalOverlay(dialog, this);
    // The screen takes input again once the dialog has faded out, unless another one opened.
    connect(_modal, &ModalOverlay::faded, this, [this] {
        if (!modalDialog())
            setScreenInput(ScreenInput::open);
    });
    setScreenInput(ScreenInput::blocked);
    _notice->raise();
    dialog->setFocus();
}

void DrovikApp::closeModal() {
    if (_modal)
        _modal->dismiss();
}

QWidget *DrovikApp::modalDialog() const {
    return _modal && !_modal->isDismissing() ? _modal->dialog() : nullptr;
}

void DrovikApp::showNotice(const QString &text, std::chrono::milliseconds duration) {
    _notice->showFor(text, duration);
}

void DrovikApp::setScreenInput(ScreenInput input) {
    if (_screen)
        _screen->setEnabled(input == ScreenInput::open);
}

void DrovikApp::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // A transition's pictures have the old size: the new screen shows as it is at once.
    delete _transition;
    if (_screen)
        _screen->setGeometry(rect());
}

void DrovikApp::paintEvent(QPaintEvent *) {
    QPainter(this).fillRect(rect(), Theme::screenBlack);
}
