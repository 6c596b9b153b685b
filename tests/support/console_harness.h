#pragma once

#include <QLabel>
#include <QScrollArea>
#include <QTest>
#include <memory>

#include "app/drovik_app.h"
#include "console/access_denied_panel.h"
#include "console/console_sidebar.h"
#include "console/dashboard_screen.h"
#include "console/finance_screen.h"
#include "console/home_terminal.h"
#include "console/legal_screen.h"
#include "console/module_placeholder.h"
#include "kit/sidebar_item.h"
#include "test_services.h"

// What the console's module area shows, in words a table can hold.
inline QString describeModule(QWidget *module) {
    if (qobject_cast<HomeTerminal *>(module))
        return QStringLiteral("home");
    if (qobject_cast<AccessDeniedPanel *>(module))
        return QStringLiteral("denied");
    if (qobject_cast<FinanceScreen *>(module))
        return QStringLiteral("finance");
    if (qobject_cast<LegalScreen *>(module))
        return QStringLiteral("legal");
    if (qobject_cast<ModulePlaceholder *>(module))
        for (const QLabel *label : module->findChildren<QLabel *>())
            if (label->text().startsWith(QStringLiteral("МОДУЛЬ")))
                return label->text();
    return QString::fromLatin1(module ? module->metaObject()->className() : "nothing");
}

inline QString placeholderText(int index) {
    return QStringLiteral("МОДУЛЬ %1 В РАЗРАБОТКЕ...").arg(index);
}

// The console of a profile in the application window at 1280x720, and a click on a menu entry.
// Nothing answers the console's requests unless a test points its services at a service.
struct ConsoleHarness {
    std::unique_ptr<TestServices> services = std::make_unique<TestServices>();
    std::unique_ptr<DrovikApp> app;
    DrovikDashboardScreen *console = nullptr;

    void open(const ConsoleProfile &profile) {
        console = new DrovikDashboardScreen(*services, profile);
        app = std::make_unique<DrovikApp>(*services, console);
        app->resize(1280, 720);
        app->show();
        QVERIFY(QTest::qWaitForWindowExposed(app.get()));
    }

    void choose(int index) {
        // value() gives null for an index out of range, so a wrong index fails the test here
        // instead of reading past the list.
        SidebarItem *item = console->menuItems().value(index);
        QVERIFY(item);
        // The entry is scrolled into view first because the click goes to its centre, which could
        // otherwise be hidden.
        console->findChild<ConsoleSidebar *>()->menuArea()->ensureWidgetVisible(item);
        QTest::mouseClick(item, Qt::LeftButton, {}, item->rect().center());
    }

    void close() {
        app.reset();
        console = nullptr;
    }
};
