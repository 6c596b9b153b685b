#pragma once

#include <QString>

// The fonts built into the binary: the icon fonts and the console menu's colour emoji. All load
// together on the first use of any (needs a QGuiApplication): adding a font empties Qt's font
// cache, so a font added later would make every text font in use load again.
namespace EmbeddedFonts {

struct Families {
    QString filledIcons;
    QString outlinedIcons;
    QString menuEmoji;
};

const Families &families();

} // namespace EmbeddedFonts
