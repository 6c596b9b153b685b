#pragma once

#include <QList>
#include <QString>

// The console's fixed menu and the choice of what its module area shows.
namespace ConsoleMenu {

inline constexpr int homeIndex = 0;
inline constexpr int financeIndex = 2;
inline constexpr int legalIndex = 11;
// The administration group shows only from this level on.
inline constexpr int adminLevel = 5;

struct Entry {
    QString category; // the caption that opens a group, empty inside a group
    QString emoji;
    QString label;
    int index;
    int requiredLevel;
};

// The entries in menu order for an operator of the given level: the administration group is
// absent below adminLevel rather than shown locked.
QList<Entry> entriesFor(int userLevel);

enum class Module { home, finance, legal, accessDenied, placeholder };

// What the module area shows for the chosen index. An operator whose level reads as 0 is denied
// everything but home and the legal declaration; a negative level passes that check (the menu
// keeps such an operator on home, since every entry is locked for them).
Module moduleFor(int activeIndex, int userLevel);

} // namespace ConsoleMenu
