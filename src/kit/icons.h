#pragma once

#include <QFont>
#include <QString>

#include "material_icon_codepoints.h"

// Glyphs of the Material Icons fonts that are embedded in the binary: the filled style (Debian's
// font) and the outlined one (the same family's Outlined style, which shares its code points). The
// code points are looked up by glyph name when the program is built.
namespace Icons {

enum class Style { filled, outlined };

inline constexpr char32_t minimise = MaterialIconCodepoints::horizontal_rule;
inline constexpr char32_t restore = MaterialIconCodepoints::filter_none;
inline constexpr char32_t maximise = MaterialIconCodepoints::crop_square;
inline constexpr char32_t close = MaterialIconCodepoints::close;
inline constexpr char32_t locked = MaterialIconCodepoints::lock_outline;
inline constexpr char32_t emblem = MaterialIconCodepoints::hub; // drawn outlined
inline constexpr char32_t noAvatar = MaterialIconCodepoints::person_outline;
inline constexpr char32_t modulePlaceholder = MaterialIconCodepoints::terminal;
inline constexpr char32_t accessDenied = MaterialIconCodepoints::gpp_maybe; // drawn outlined
inline constexpr char32_t contractAccepted = MaterialIconCodepoints::verified_user;
inline constexpr char32_t oneTimeCode = MaterialIconCodepoints::lock_person;

// The glyph as text, to be drawn in font().
QString text(char32_t glyph);

// An embedded icon font at a pixel size (see EmbeddedFonts for when it loads).
QFont font(int pixelSize, Style style = Style::filled);

} // namespace Icons
