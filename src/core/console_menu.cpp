/*
 * Builds the menu from two fixed lists and maps a chosen index to the module to show. Both
 * functions depend on the operator's level alone and keep no state between calls, apart from the
 * lists, which are built on first use.
 */
#include "core/console_menu.h"

namespace ConsoleMenu {

namespace {

const QList<Entry> &commonEntries() {
    // List order is display order, and an empty first field continues the group above. The written
    // indices 0 and 2 must stay equal to homeIndex and financeIndex, or moduleFor() would open the
    // wrong module for those entries.
    static const QList<Entry> entries{
        {QStringLiteral("MAIN SYSTEM"), QStringLiteral("🏠"), QStringLiteral("ДОМАШНЯЯ"), 0, 0},
        {QStringLiteral("CORE MODULES"), QStringLiteral("👤"), QStringLiteral("ПРОФИЛЬ"), 1, 0},
        {{}, QStringLiteral("💳"), QStringLiteral("ФИНАНСОВЫЙ УЗЕЛ"), 2, 1},
        {{}, QStringLiteral("🧬"), QStringLiteral("КОНТРОЛЬ ДНК"), 3, 1},
        {QStringLiteral("INTELLIGENCE & COMM"), QStringLiteral("💬"), QStringLiteral("ЧАТЫ (COMM)"),
         4, 3},
        {{}, QStringLiteral("🎙️"), QStringLiteral("ГОЛОСОВОЙ УЗЕЛ"), 5, 3},
        {{}, QStringLiteral("🎵"), QStringLiteral("МУЗЫКАЛЬНЫЙ УЗЕЛ"), 6, 2},
        {{}, QStringLiteral("🧠"), QStringLiteral("DROVIK AI"), 7, 4},
        {QStringLiteral("INFRASTRUCTURE"), QStringLiteral("🧊"), QStringLiteral("MINECRAFT_УЗЕЛ"),
         8, 2},
        {{}, QStringLiteral("💾"), QStringLiteral("БАНК ДАННЫХ"), 9, 3},
        {{}, QStringLiteral("🔑"), QStringLiteral("ОБХОД БЛОКИРОВОК"), 10, 4},
        {QStringLiteral("LEGAL & ADMIN"), QStringLiteral("⚖️"),
         QStringLiteral("ДЕКЛАРАЦИЯ ПРАВ"), legalIndex, 0},
    };
    return entries;
}

const QList<Entry> &adminEntries() {
    static const QList<Entry> entries{
        {QStringLiteral("ADMIN PANEL"), QStringLiteral("⚡"), QStringLiteral("УПРАВЛЕНИЕ УРОВНЯМИ"),
         12, adminLevel},
        {{}, QStringLiteral("👥"), QStringLiteral("БАЗА ПОЛЬЗОВАТЕЛЕЙ"), 13, adminLevel},
        {{}, QStringLiteral("🛡️"), QStringLiteral("БЕЗОПАСНОСТЬ ЯДРА"), 14, adminLevel},
    };
    return entries;
}

} // namespace

QList<Entry> entriesFor(int userLevel) {
    // Works on a copy, so appending the administration group leaves the shared static list
    // unchanged.
    QList<Entry> entries = commonEntries();
    if (userLevel >= adminLevel)
        entries += adminEntries();
    return entries;
}

Module moduleFor(int activeIndex, int userLevel) {
    // Comes before the switch so that level 0 with index 2 gives accessDenied, while level 1 gives
    // finance. requiredLevel is not consulted here: index 7 at level 1 gives placeholder.
    if (userLevel == 0 && activeIndex != homeIndex && activeIndex != legalIndex)
        return Module::accessDenied;
    switch (activeIndex) {
    case homeIndex:
        return Module::home;
    case financeIndex:
        return Module::finance;
    case legalIndex:
        return Module::legal;
    default:
        return Module::placeholder;
    }
}

} // namespace ConsoleMenu
