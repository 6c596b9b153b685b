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

// Each style's font loads on its first use.
const QString &filledFamily() {
    static const QString family = loadedFamily(QStringLiteral(":/fonts/MaterialIcons.ttf"));
    return family;
}

const QString &outlinedFamily() {
    static const QString family = loadedFamily(QStringLiteral(":/fonts/MaterialIconsOutlined.ttf"));
    return family;
}

} // namespace

QFont font(int pixelSize, Style style) {
    QFont f(style == Style::outlined ? outlinedFamily() : filledFamily());
    f.setPixelSize(pixelSize);
    // A missing glyph must not be replaced by a letter from another font.
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

} // namespace Icons
