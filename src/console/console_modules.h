#pragma once

#include <QList>

#include "core/console_menu.h"
#include "services/operator_profile.h"

class QWidget;
struct Services;

// What a module's view is made from: the console's profile, fixed for its life, the module's
// place in the menu, and the services the console was handed.
struct ModuleContext {
    const ConsoleProfile &profile;
    int index;
    Services &services;
};

using ModuleFactory = QWidget *(*)(const ModuleContext &context);

struct ConsoleModule {
    ConsoleMenu::Entry entry;
    ModuleFactory build;
};

// The console's menu in its order, the administration group included. An entry's index is its
// place in this list; the console opens on the first.
const QList<ConsoleModule> &consoleModules();
