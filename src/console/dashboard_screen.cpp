/*
 * Puts the console together: a sidebar with header, menu and log-out button, and beside it the
 * view of one module at a time. The menu is built once, from consoleModules() and the operator's
 * level. A click on an item goes to _setActiveIndex(), which refuses a locked entry, moves the
 * highlight and has _showActiveModule() replace the view. _activeIndex is the state these steps
 * share, always an index into the full module list. Logging out runs as a coroutine and ends in
 * one of two signals, or in none if the screen is no longer on show.
 */
#include "console/dashboard_screen.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "console/access_denied_panel.h"
#include "console/console_modules.h"
#include "console/console_sidebar.h"
#include "console/operator_header.h"
#include "core/detached_task.h"
#include "core/logout.h"
#include "kit/grid_background.h"
#include "kit/hacker_button.h"
#include "kit/screen_host.h"
#include "kit/sidebar_category.h"
#include "kit/sidebar_item.h"
#include "kit/terminal_text.h"
#include "kit/theme.h"
#include "kit/title_bar.h"
#include "services/services.h"

namespace {

constexpr double gridOpacity = 0.02;

} // namespace

DrovikDashboardScreen::DrovikDashboardScreen(Services &services, ConsoleProfile profile,
                                             QWidget *parent)
    : QWidget(parent)
    , _services(services)
    , _profile(std::move(profile)) {
    _header = _buildOperatorHeader();
    auto *sidebar = new ConsoleSidebar(_header, _buildMenu(), _buildLogoutButton());

    auto *moduleArea = new QWidget;
    _moduleLayout = new QVBoxLayout(moduleArea);
    _moduleLayout->setContentsMargins(50, 60, 50, 50);
    _moduleLayout->setSpacing(0);

    auto *row = new QWidget;
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);
    rowLayout->addWidget(sidebar);
    rowLayout->addWidget(moduleArea, 1);

    auto *layers = TerminalText::column(this);
    layers->addWidget(new GridBackground(gridOpacity, row));
    TitleBar::attachTo(this);

    _showActiveModule();
}

SidebarItem *DrovikDashboardScreen::_menuItem(const QString &emoji, const QString &label, int index,
                                              int requiredLevel) {
    auto *item = new SidebarItem(emoji, label, index == _activeIndex, requiredLevel, userLevel());
    // The lambda carries the entry's index in the module list, not its row in the sidebar: the two
    // differ once an entry is left out.
    connect(item, &SidebarItem::clicked, this, [this, index] { _setActiveIndex(index); });
    _menuItems.insert(index, item);
    return item;
}

QWidget *DrovikDashboardScreen::_buildMenu() {
    auto *menu = new QWidget;
    auto *list = TerminalText::column(menu);
    const QList<ConsoleModule> &modules = consoleModules();
    for (int index = 0; index < modules.size(); ++index) {
        const ConsoleMenu::Entry &entry = modules[index].entry;
        // A skipped entry still uses up its index. If entry 2 were not listed, entry 3 would keep
        // index 3 and still open its own module.
        if (!ConsoleMenu::isListed(entry, userLevel()))
            continue;
        if (!entry.category.isEmpty())
            list->addWidget(new SidebarCategory(entry.category));
        list->addWidget(_menuItem(entry.emoji, entry.label, index, entry.requiredLevel));
    }
    // Takes up the spare height, so that a short menu stays at the top instead of spreading out.
    list->addStretch();
    return menu;
}

OperatorHeader *DrovikDashboardScreen::_buildOperatorHeader() {
    return new OperatorHeader(_profile, userLevel(), QUrl(_services.api.baseUrl()));
}

QWidget *DrovikDashboardScreen::_buildLogoutButton() {
    auto *button = new HackerButton(QStringLiteral("[ TERMINATE_SESSION ]"), Theme::alarmRed,
                                    HackerButton::infinity);
    // A click only starts the coroutine; its outcome reaches the outside through loggedOut() or
    // logoutFailed().
    connect(button, &HackerButton::clicked, this, [this] { runDetached(_logout()); });
    auto *footer = new QWidget;
    auto *margins = new QVBoxLayout(footer);
    margins->setContentsMargins(20, 20, 20, 20);
    margins->addWidget(button);
    return footer;
}

QWidget *DrovikDashboardScreen::_buildAccessDeniedScreen() {
    return new AccessDeniedPanel;
}

QWidget *DrovikDashboardScreen::_buildActiveModule() {
    const ConsoleModule &module = consoleModules().at(_activeIndex);
    // A second test beside the lock in _setActiveIndex(): an entry can be chosen and still be
    // denied, and then the panel takes the place of the module's view.
    if (ConsoleMenu::accessTo(module.entry, userLevel()) == ConsoleMenu::Access::denied)
        return _buildAccessDeniedScreen();
    // The context is a temporary that ends with this call. A factory must not keep a reference to
    // the context itself; the profile it refers to lives as long as this screen.
    return module.build({_profile, _activeIndex, _services});
}

void DrovikDashboardScreen::_setActiveIndex(int index) {
    // Choosing the module already shown keeps it, and with it the state of the legal contract.
    if (index == _activeIndex ||
        ConsoleMenu::isLocked(consoleModules().at(index).entry.requiredLevel, userLevel()))
        return;
    // Set before the view is replaced, because _buildActiveModule() reads the index from here.
    _activeIndex = index;
    // All items are told, not just the two that change, so exactly the chosen one ends up active.
    for (auto it = _menuItems.cbegin(); it != _menuItems.cend(); ++it)
        it.value()->setActive(it.key() == index);
    _showActiveModule();
}

void DrovikDashboardScreen::_showActiveModule() {
    // Null on the first call, which the constructor makes.
    if (_module) {
        // Hidden at once, so that the discarded view counts as gone while it waits for deletion.
        _module->hide();
        // Taken out of the layout now, since deletion waits for the event loop and the old view
        // would otherwise share the area with the new one until then.
        _moduleLayout->removeWidget(_module);
        _module->deleteLater();
    }
    _module = _buildActiveModule();
    _moduleLayout->addWidget(_module);
    _module->show(); // now, not once the layout gets round to it: the view is on screen
}

QCoro::Task<> DrovikDashboardScreen::_logout() {
    // Taken before the wait, during which the screen may be destroyed.
    QPointer<DrovikDashboardScreen> self(this);
    const LogoutResult result = co_await logout(_services.storage, _profile.sessionToken);
    // The pointer is tested first, so that isShown() is not asked about a screen that is gone. A
    // screen already replaced stays silent too, whatever the result.
    if (!self || !ScreenHost::isShown(self))
        co_return;
    if (result == LogoutResult::tokenDeleted)
        emit self->loggedOut();
    else
        emit self->logoutFailed();
}
