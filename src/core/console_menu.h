#pragma once

#include <QString>

// The rules of the console's menu: which entries an operator sees, may choose and may open. The
// menu itself, with what each entry shows, is the console's module table.
namespace ConsoleMenu {

// Entries of this required level and above (the administration group) are listed only for an
// operator of this level or more: below it they are absent rather than shown locked.
inline constexpr int adminLevel = 5;

// Whether an operator whose level reads as 0 may open the entry all the same.
enum class AtLevelZero { denied, open };

struct Entry {
    QString category; // the caption that opens a group, empty inside a group
    QString emoji;
    QString label;
    int requiredLevel;
    AtLevelZero atLevelZero = AtLevelZero::denied;
};

// A locked entry cannot be chosen; equal levels unlock it.
bool isLocked(int requiredLevel, int userLevel);
bool isListed(const Entry &entry, int userLevel);

enum class Access { open, denied };
// What the module area may show for the chosen entry. An operator whose level reads as 0 is
// denied every entry not open at level zero; a negative level passes that check (every entry is
// locked for such an operator, so the console stays on the module it opened with).
Access accessTo(const Entry &entry, int userLevel);

} // namespace ConsoleMenu
