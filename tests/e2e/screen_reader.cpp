/*
 * Tells from the pixels of one picture which screen is showing and where to click on it. The
 * counting functions scan a rectangle with one of two tests, a fixed tolerance per channel or a
 * tint that allows for dimming, and classify compares the counts with thresholds in a set order.
 * No state is kept between calls.
 */
#include "screen_reader.h"

#include <QProcess>
#include <QTemporaryFile>
#include <algorithm>
#include <cstdlib>

namespace {

const QColor terminalGreen(0x00, 0xFF, 0x41);
const QColor sidebarBlack(0x05, 0x05, 0x05);
const QColor alarmRed(0xFF, 0x00, 0x3C);
const QColor cyan(0x00, 0xFF, 0xFF);
const QColor amber(0xFF, 0xB0, 0x00);

bool near(QRgb pixel, const QColor &colour, int tolerance) {
    return std::abs(qRed(pixel) - colour.red()) <= tolerance &&
           std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
           std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// Text drawn thin over black comes out as the colour at part strength: k * colour, k >= 0.4.
bool tintOf(QRgb pixel, const QColor &colour) {
    // The brightest channel gives k, and all three must then fit the colour scaled by it. For
    // amber, (128, 88, 0) gives k of about 0.5 and passes, while (128, 128, 0) is 40 off in green.
    // The colour must not be black, as this is the divisor.
    const int strongest = std::max({colour.red(), colour.green(), colour.blue()});
    const double k = double(std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)})) / strongest;
    if (k < 0.4)
        return false;
    return std::abs(qRed(pixel) - k * colour.red()) <= 12 &&
           std::abs(qGreen(pixel) - k * colour.green()) <= 12 &&
           std::abs(qBlue(pixel) - k * colour.blue()) <= 12;
}

QRect closeGlyphArea(const QImage &window) {
    return QRect(window.width() - 60, 0, 60, 35);
}

} // namespace

namespace ScreenReader {

int countColour(const QImage &image, const QRect &area, QColor colour, int tolerance) {
    // Clipping keeps pixel() inside the image; an area wholly outside becomes empty, and the count
    // stays 0.
    const QRect bounded = area & image.rect();
    int count = 0;
    for (int y = bounded.top(); y <= bounded.bottom(); ++y)
        for (int x = bounded.left(); x <= bounded.right(); ++x)
            count += near(image.pixel(x, y), colour, tolerance);
    return count;
}

int countTint(const QImage &image, const QRect &area, QColor colour) {
    const QRect bounded = area & image.rect();
    int count = 0;
    for (int y = bounded.top(); y <= bounded.bottom(); ++y)
        for (int x = bounded.left(); x <= bounded.right(); ++x)
            count += tintOf(image.pixel(x, y), colour);
    return count;
}

std::optional<QPoint> centreOfColour(const QImage &image, const QRect &area, QColor colour) {
    const QRect bounded = area & image.rect();
    qint64 sumX = 0, sumY = 0, count = 0;
    for (int y = bounded.top(); y <= bounded.bottom(); ++y)
        for (int x = bounded.left(); x <= bounded.right(); ++x)
            if (tintOf(image.pixel(x, y), colour)) {
                sumX += x;
                sumY += y;
                ++count;
            }
    if (count == 0)
        return std::nullopt;
    return QPoint(int(sumX / count), int(sumY / count));
}

Screen classify(const QImage &window) {
    const int h = window.height(), w = window.width();
    const QRect sidebar(0, 60, 280, h - 120);
    // At a height of 720 the sidebar is 280 by 600, so more than 56000 pixels must match. The
    // tolerance of 1 refuses pure black, which is 5 away.
    if (countColour(window, sidebar, sidebarBlack, 1) > sidebar.width() * sidebar.height() / 3)
        return Screen::console;
    // An open dialog's backdrop dims the whole window, the title bar's red close glyph included.
    if (countColour(window, closeGlyphArea(window), alarmRed) < 10)
        return Screen::dialog;
    const QRect centre(w / 2 - 320, h / 2 - 220, 640, 440);
    if (countColour(window, centre, terminalGreen) > 800)
        return Screen::welcome;
    // The boot screen's status line: cyan while it starts, amber while it downloads or names a
    // version, red when the check failed.
    const int statusInk = countTint(window, centre, cyan) + countTint(window, centre, amber) +
                          countTint(window, centre, alarmRed);
    if (statusInk > 100)
        return Screen::boot;
    return Screen::other;
}

bool isUncovered(const QImage &window) {
    // Stricter than classify, which allows 6 per channel: a close glyph dimmed to (250, 0, 59)
    // still counts there but not here.
    return countColour(window, closeGlyphArea(window), alarmRed, 0) >= 10;
}

std::optional<QPoint> welcomeButton(const QImage &window) {
    // Left of every centred caption, only the button's outline is full-strength green.
    const int x = window.width() / 2 - 168;
    // The first match going down is taken as the top border: in a window 1280 wide, x is 472, and
    // a border at y 400 gives (640, 420).
    for (int y = 60; y < window.height(); ++y)
        if (near(window.pixel(x, y), terminalGreen, 6))
            return QPoint(window.width() / 2, y + 20);
    return std::nullopt;
}

QPoint closeButton(const QImage &window) {
    return {window.width() - 10 - 24, 17};
}

std::optional<QString> readQrCode(const QImage &window) {
    QTemporaryFile file(QStringLiteral("qr-XXXXXX.png"));
    if (!file.open() || !window.save(&file, "PNG"))
        return std::nullopt;
    // Closing flushes the PNG for the other program; the file is deleted when the object goes out
    // of scope.
    file.close();
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {"-q", "--raw", "--nodbus", file.fileName()});
    // zbarimg exits with an error when it finds no code, so that, a failed start and a timeout all
    // end here.
    if (!zbar.waitForFinished(20000) || zbar.exitCode() != 0)
        return std::nullopt;
    const QString text = QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

} // namespace ScreenReader
