#pragma once

#include <QColor>
#include <QFont>
#include <QFontInfo>

#include "kit/embedded_fonts.h"

// The terminal palette and type shared by every screen.
namespace Theme {

inline const QColor terminalGreen = QColor::fromRgba(0xFF00FF41);
inline const QColor cyan = QColor::fromRgba(0xFF00FFFF);
inline const QColor alarmRed = QColor::fromRgba(0xFFFF003C);
inline const QColor amber = QColor::fromRgba(0xFFFFB000);
inline const QColor darkGreen = QColor::fromRgba(0xFF005F1B);
inline const QColor screenBlack = QColor::fromRgba(0xFF020202);
inline const QColor sidebarBlack = QColor::fromRgba(0xFF050505);
inline const QColor black = QColor::fromRgba(0xFF000000);
inline const QColor white = QColor::fromRgba(0xFFFFFFFF);

// The colour with its alpha replaced by the given share (0.3 = 30%).
inline QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(float(opacity));
    return color;
}

enum class Weight { regular, bold };

// The family the look's "Courier" is on this system; the process's entry sets it once, before the
// first screen, where the system names it otherwise.
inline QString &terminalFamily() {
    static QString family = QStringLiteral("Courier");
    return family;
}

// "Courier" at a pixel size; bold is weight 700. On Linux the family alias resolves through
// fontconfig.
inline QFont font(int pixelSize, Weight weight = Weight::regular) {
    QFont f(terminalFamily());
    f.setStyleHint(QFont::Monospace);
    f.setPixelSize(pixelSize);
    f.setWeight(weight == Weight::bold ? QFont::Bold : QFont::Normal);
    return f;
}

// The same type with colour emoji after it, for texts that carry emoji: the console menu's own,
// built in, then any other from the installed Noto Color Emoji. The "Courier" alias does not
// resolve inside a family list, so the list names the family it resolves to.
inline QFont fontWithEmoji(int pixelSize, Weight weight = Weight::regular) {
    QFont f = font(pixelSize, weight);
    f.setFamilies({QFontInfo(f).family(), EmbeddedFonts::families().menuEmoji,
                   QStringLiteral("Noto Color Emoji")});
    return f;
}

} // namespace Theme
