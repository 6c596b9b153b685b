/*
 * Defines the console's menu as one table that pairs each entry with the function that builds its
 * view. The dashboard walks the table to make the sidebar, then calls the chosen row's function
 * with a ModuleContext. The functions return new widgets without a parent, so the caller has to
 * take them over. Rows are known by their position, and inserting one shifts the index of those
 * after it.
 */
#include "console/console_modules.h"

#include "console/finance_screen.h"
#include "console/home_terminal.h"
#include "console/legal_screen.h"
#include "console/module_placeholder.h"

namespace {

using ConsoleMenu::adminLevel;
using ConsoleMenu::AtLevelZero;

QWidget *homeTerminal(const ModuleContext &context) {
    return new HomeTerminal(context.profile.firstName, context.profile.lastName);
}

// Uses nothing from the context; the parameter is there to fit ModuleFactory.
QWidget *finance(const ModuleContext &) {
    return new FinanceScreen;
}

// A new contract each time the module is chosen: leaving it discards its state.
QWidget *legalContract(const ModuleContext &context) {
    return new LegalScreen(context.services, context.profile.username, context.profile.sessionToken,
                           context.profile.legalAccepted);
}

// Shared by the rows that have no view of their own; the index is what tells one placeholder from
// another.
QWidget *placeholder(const ModuleContext &context) {
    return new ModulePlaceholder(context.index);
}

} // namespace

const QList<ConsoleModule> &consoleModules() {
    // Built on the first call and kept for the life of the program. A category is written only on
    // the first row of its group, and the rows with {} follow under the same heading. The sidebar
    // adds a heading together with the row that carries it, so a group whose first row is not
    // listed would lose its heading. The number is the level the row requires.
    static const QList<ConsoleModule> modules{
        {{QStringLiteral("MAIN SYSTEM"), QStringLiteral("🏠"), QStringLiteral("ДОМАШНЯЯ"), 0,
          AtLevelZero::open},
         homeTerminal},
        {{QStringLiteral("CORE MODULES"), QStringLiteral("👤"), QStringLiteral("ПРОФИЛЬ"), 0},
         placeholder},
        {{{}, QStringLiteral("💳"), QStringLiteral("ФИНАНСОВЫЙ УЗЕЛ"), 1}, finance},
        {{{}, QStringLiteral("🧬"), QStringLiteral("КОНТРОЛЬ ДНК"), 1}, placeholder},
        {{QStringLiteral("INTELLIGENCE & COMM"), QStringLiteral("💬"), QStringLiteral("ЧАТЫ (COMM)"),
          3},
         placeholder},
        {{{}, QStringLiteral("🎙️"), QStringLiteral("ГОЛОСОВОЙ УЗЕЛ"), 3}, placeholder},
        {{{}, QStringLiteral("🎵"), QStringLiteral("МУЗЫКАЛЬНЫЙ УЗЕЛ"), 2}, placeholder},
        {{{}, QStringLiteral("🧠"), QStringLiteral("DROVIK AI"), 4}, placeholder},
        {{QStringLiteral("INFRASTRUCTURE"), QStringLiteral("🧊"),
          QStringLiteral("MINECRAFT_УЗЕЛ"), 2},
         placeholder},
        {{{}, QStringLiteral("💾"), QStringLiteral("БАНК ДАННЫХ"), 3}, placeholder},
        {{{}, QStringLiteral("🔑"), QStringLiteral("ОБХОД БЛОКИРОВОК"), 4}, placeholder},
        {{QStringLiteral("LEGAL & ADMIN"), QStringLiteral("⚖️"),
          QStringLiteral("ДЕКЛАРАЦИЯ ПРАВ"), 0, AtLevelZero::open},
         legalContract},
        {{QStringLiteral("ADMIN PANEL"), QStringLiteral("⚡"), QStringLiteral("УПРАВЛЕНИЕ УРОВНЯМИ"),
          adminLevel},
         placeholder},
        {{{}, QStringLiteral("👥"), QStringLiteral("БАЗА ПОЛЬЗОВАТЕЛЕЙ"), adminLevel}, placeholder},
        {{{}, QStringLiteral("🛡️"), QStringLiteral("БЕЗОПАСНОСТЬ ЯДРА"), adminLevel},
         placeholder},
    };
    return modules;
}
