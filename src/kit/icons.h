#pragma once

#include <QFont>
#include <QString>

#include "material_icon_codepoints.h"

// Glyphs of the Material Icons font that is embedded in the binary. The code points are those of
// the embedded font, looked up by glyph name when the program is built.
namespace Icons {

inline constexpr char32_t minimise = MaterialIconCodepoints::horizontal_rule;
inline constexpr char32_t restore = MaterialIconCodepoints::filter_none;
inline constexpr char32_t maximise = MaterialIconCodepoints::crop_square;
inline constexpr char32_t close = MaterialIconCodepoints::close;
inline constexpr char32_t locked = MaterialIconCodepoints::lock_outline;
inline constexpr char32_t emblem = MaterialIconCodepoints::hub;
inline constexpr char32_t noAvatar = MaterialIconCodepoints::person_outline;
inline constexpr char32_t modulePlaceholder = MaterialIconCodepoints::terminal;
inline constexpr char32_t accessDenied = MaterialIconCodepoints::gpp_maybe;
inline constexpr char32_t contractAccepted = MaterialIconCodepoints::verified_user;
inline constexpr char32_t oneTimeCode = MaterialIconCodepoints::lock_person;

// The glyph as text, to be drawn in font().
QString text(char32_t glyph);

// The embedded icon font at a pixel size. Loads the font on first use (needs a QGuiApplication).
QFont font(int pixelSize);

} // namespace Icons
