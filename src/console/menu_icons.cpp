#include "console/menu_icons.h"

#include "core/console_menu.h"
#include "kit/sidebar_item.h"

namespace MenuIcons {

void drawAhead(qreal devicePixelRatio) {
    // An administrator's menu holds every entry there is.
    for (const ConsoleMenu::Entry &entry : ConsoleMenu::entriesFor(ConsoleMenu::adminLevel))
        SidebarItem::drawIconAhead(entry.emoji, devicePixelRatio);
}

} // namespace MenuIcons
