#include "kit/icons.h"

#include "kit/embedded_fonts.h"

namespace Icons {

QString text(char32_t glyph) {
    return QString::fromUcs4(&glyph, 1);
}

QFont font(int pixelSize, Style style) {
    const EmbeddedFonts::Families &families = EmbeddedFonts::families();
    QFont f(style == Style::outlined ? families.outlinedIcons : families.filledIcons);
    f.setPixelSize(pixelSize);
    // A missing glyph must not be replaced by a letter from another font.
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

} // namespace Icons
