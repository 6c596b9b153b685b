#include "kit/icons.h"

#include <QFontDatabase>
#include <QStringList>

namespace Icons {

QString text(char32_t glyph) {
    return QString::fromUcs4(&glyph, 1);
}

namespace {

QString loadedFamily(const QString &resource) {
    const int id = QFontDatabase::addApplicationFont(resource);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    Q_ASSERT_X(!families.isEmpty(), "Icons::font", "an embedded icon font did not load");
    return families.value(0);
}

struct Families {
    QString filled;
    QString outlined;
};

// Both styles load together, on the first use of either: adding a font empties Qt's font cache,
// so a style added later would make every text font in use load again.
const Families &families() {
    static const Families loaded{loadedFamily(QStringLiteral(":/fonts/MaterialIcons.ttf")),
                                 loadedFamily(QStringLiteral(":/fonts/MaterialIconsOutlined.ttf"))};
    return loaded;
}

} // namespace

QFont font(int pixelSize, Style style) {
    QFont f(style == Style::outlined ? families().outlined : families().filled);
    f.setPixelSize(pixelSize);
    // A missing glyph must not be replaced by a letter from another font.
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

} // namespace Icons
