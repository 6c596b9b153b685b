/*
 * Registers the fonts held in the program's resources on the first call and keeps their family
 * names in a function-local static, so later calls just return the same reference.
 */
#include "kit/embedded_fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace EmbeddedFonts {

namespace {

QString loadedFamily(const QString &resource) {
    const int id = QFontDatabase::addApplicationFont(resource);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    Q_ASSERT_X(!families.isEmpty(), "EmbeddedFonts", "an embedded font did not load");
    // value(0) yields an empty name for an empty list, where indexing would read out of range.
    return families.value(0);
}

} // namespace

const Families &families() {
    static const Families loaded{loadedFamily(QStringLiteral(":/fonts/MaterialIcons.ttf")),
                                 loadedFamily(QStringLiteral(":/fonts/MaterialIconsOutlined.ttf")),
                                 loadedFamily(QStringLiteral(":/fonts/MenuEmoji.ttf"))};
    return loaded;
}

} // namespace EmbeddedFonts
