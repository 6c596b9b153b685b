// The operator console at its access levels, each module with content, and the legal contract in
// each look of its hold-to-sign button.
#include <QApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTcpServer>
#include <QVariantAnimation>

#include "app/drovik_app.h"
#include "console/dashboard_screen.h"
#include "console/hold_to_sign_button.h"
#include "console/legal_screen.h"
#include "console/warning_banner.h"
#include "core/contract_signing.h"
#include "core/hold_controller.h"
#include "gallery.h"
#include "gallery_services.h"
#include "kit/sidebar_item.h"

namespace {

QWidget *console(const QString &level, bool legalAccepted = false,
                 Services &services = galleryServices()) {
    return new DrovikApp(
        services,
        new DrovikDashboardScreen(
            services, ConsoleProfile{QStringLiteral("operator_7"), level, QStringLiteral("ИВАН"),
                                     QStringLiteral("ПЕТРОВ"), std::nullopt, legalAccepted}));
}

// The index counts the console's menu entries from 0 and must lie within them, since value() gives
// null past the end.
void choose(QWidget *window, int index) {
    window->findChild<DrovikDashboardScreen *>()->menuItems().value(index)->click();
}

// The contract scrolled down to its button, its warning held at full strength.
LegalScreen *openContract(QWidget *window) {
    // The contract has to be chosen first: the lookup below expects its LegalScreen to be in the
    // window by then.
    choose(window, 11);
    auto *legal = window->findChild<LegalScreen *>();
    legal->clauseArea()->ensureWidgetVisible(legal->button());
    QVariantAnimation *pulse = legal->banner()->pulse();
    // Frozen at half its duration, the pulse looks the same in every run, however long the grab
    // takes. A pulse that is not running stays as it is.
    if (pulse->state() == QAbstractAnimation::Running) {
        pulse->setCurrentTime(pulse->duration() / 2);
        pulse->pause();
    }
    return legal;
}

// Presses the button and holds it until the fill stands at `progress`, then keeps it there.
void holdTo(LegalScreen *legal, double progress) {
    HoldToSignButton *button = legal->button();
    const QPointF centre = QRectF(button->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, button->mapToGlobal(centre), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // sendEvent() delivers the press before it returns, so the button has handled it when the next
    // lines move the animation. No release is sent, so the button stays held.
    QApplication::sendEvent(button, &press);
    QVariantAnimation *run = legal->contractSigning()->holdController()->animation();
    // A progress of 0.5 puts the animation at half of fullRun; pausing there stops the clock from
    // carrying the fill further.
    run->setCurrentTime(int(progress * HoldController::fullRun.count()));
    run->pause();
}

// A service that takes requests and never answers, so that the contract stays signing.
QString silentService() {
    // Static, so that the port stays open after the return and later calls give the same address.
    static QTcpServer server;
    if (!server.isListening())
        server.listen(QHostAddress::LocalHost);
    return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
}

const GalleryArea consoleArea(QStringLiteral("console"), [] {
    return QList<GalleryShot>{
        {"level0", windowSize(), [] { return console(QStringLiteral("0")); }},
        {"level1", windowSize(), [] { return console(QStringLiteral("1")); }},
        {"level5", windowSize(), [] { return console(QStringLiteral("5")); }},
        {"menu_focused", windowSize(), [] { return console(QStringLiteral("1")); },
         [](QWidget *window) {
             window->findChild<DrovikDashboardScreen *>()->menuItems().value(2)->setFocus(
                 Qt::TabFocusReason);
         }},
        {"access_denied", windowSize(), [] { return console(QStringLiteral("0")); },
         [](QWidget *window) { choose(window, 1); }},
        {"finance", windowSize(), [] { return console(QStringLiteral("1")); },
         [](QWidget *window) { choose(window, 2); }},
        {"legal_idle", windowSize(), [] { return console(QStringLiteral("1")); },
         [](QWidget *window) { openContract(window); }},
        {"legal_holding", windowSize(), [] { return console(QStringLiteral("1")); },
         [](QWidget *window) { holdTo(openContract(window), 0.5); }},
        {"legal_signing", windowSize(),
         [] {
             constexpr bool notAccepted = false;
             return console(QStringLiteral("1"), notAccepted, galleryServicesAt(silentService()));
         },
         [](QWidget *window) { holdTo(openContract(window), ContractSigning::signingThreshold); }},
        {"legal_accepted", windowSize(), [] { return console(QStringLiteral("1"), true); },
         [](QWidget *window) { openContract(window); }},
    };
});

} // namespace
