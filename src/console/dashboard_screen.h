#pragma once

#include <QCoroTask>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include "services/operator_profile.h"

class OperatorHeader;
class QVBoxLayout;
class SidebarItem;
struct Services;

// The operator console, built once from the profile of a successful log-in: a sidebar with the
// operator header, the level-gated menu and the log-out button, and the module area that shows
// the chosen module. The profile never changes while the console lives. The log-out and the
// modules run on the services, which outlive the console.
class DrovikDashboardScreen : public QWidget {
    Q_OBJECT
public:
    DrovikDashboardScreen(Services &services, ConsoleProfile profile, QWidget *parent = nullptr);

    const ConsoleProfile &profile() const { return _profile; }
    // The level as the console reads it: a whole number, 0 when the text is not one.
    int userLevel() const { return userLevelFrom(_profile.level); }
    int activeIndex() const { return _activeIndex; }

    // What the module area shows now.
    QWidget *activeModule() const { return _module; }
    OperatorHeader *header() const { return _header; }
    // The menu's entries by module index.
    const QMap<int, SidebarItem *> &menuItems() const { return _menuItems; }

signals:
    // The token is gone from the store: the operator has left the console.
    void loggedOut();
    // The store did not remove the token: the console stays, and the token is refused at the
    // next start all the same.
    void logoutFailed();

private:
    SidebarItem *_menuItem(const QString &emoji, const QString &label, int index,
                           int requiredLevel);
    QWidget *_buildMenu();
    OperatorHeader *_buildOperatorHeader();
    QWidget *_buildActiveModule();
    QWidget *_buildAccessDeniedScreen();
    QWidget *_buildLogoutButton();

    void _setActiveIndex(int index);
    void _showActiveModule();
    QCoro::Task<> _logout();

    Services &_services;
    const ConsoleProfile _profile;
    int _activeIndex = 0;
    OperatorHeader *_header = nullptr;
    QMap<int, SidebarItem *> _menuItems;
    QVBoxLayout *_moduleLayout = nullptr;
    QPointer<QWidget> _module;
};
