#include "kit/icons.h"

#include <QFontDatabase>
#include <QStringList>

namespace Icons {

QString text(char32_t glyph) {
    return QString::fromUcs4(&glyph, 1);
}

QFont font(int pixelSize) {
    static const QString family = [] {
        const int id =
            QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        Q_ASSERT_X(!families.isEmpty(), "Icons::font", "the embedded icon font did not load");
        return families.value(0);
    }();
    QFont f(family);
    f.setPixelSize(pixelSize);
    // A missing glyph must not be replaced by a letter from another font.
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

} // namespace Icons
