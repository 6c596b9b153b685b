#include "console/menu_icons.h"

#include "console/console_modules.h"
#include "kit/sidebar_item.h"

namespace MenuIcons {

void drawAhead(qreal devicePixelRatio) {
    // The table holds every entry there is, the administration group's included.
    for (const ConsoleModule &module : consoleModules())
        SidebarItem::drawIconAhead(module.entry.emoji, devicePixelRatio);
}

} // namespace MenuIcons
