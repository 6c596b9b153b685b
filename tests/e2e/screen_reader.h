#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <optional>

// Reads what the client shows from a screenshot of its window, by the colours of its palette.
namespace ScreenReader {

enum class Screen { other, boot, welcome, dialog, console };

int countColour(const QImage &image, const QRect &area, QColor colour, int tolerance = 6);
// The pixels of the colour at full or part strength over black, as thin text comes out.
int countTint(const QImage &image, const QRect &area, QColor colour);
// The centre of all pixels of the colour in the area, at full or part strength over black (as
// thin text comes out), if there are any.
std::optional<QPoint> centreOfColour(const QImage &image, const QRect &area, QColor colour);

// `window` is the screenshot cropped to the client window.
Screen classify(const QImage &window);
// No backdrop lies over the screen, however faint: the title bar's close glyph is at full
// strength. A dialog's backdrop still takes clicks while it fades out.
bool isUncovered(const QImage &window);
// The welcome screen's button: just inside its top border, centred.
std::optional<QPoint> welcomeButton(const QImage &window);
// The title bar's close button.
QPoint closeButton(const QImage &window);
// The text decoded from a QR code on screen, if one is readable.
std::optional<QString> readQrCode(const QImage &window);

} // namespace ScreenReader
