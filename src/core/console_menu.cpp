#include "core/console_menu.h"

namespace ConsoleMenu {

bool isLocked(int requiredLevel, int userLevel) {
    return userLevel < requiredLevel;
}

bool isListed(const Entry &entry, int userLevel) {
    return entry.requiredLevel < adminLevel || userLevel >= adminLevel;
}

Access accessTo(const Entry &entry, int userLevel) {
    if (userLevel == 0 && entry.atLevelZero == AtLevelZero::denied)
        return Access::denied;
    return Access::open;
}

} // namespace ConsoleMenu
