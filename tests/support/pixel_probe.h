#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>

#include <functional>

class QWidget;

// Reading grabbed pictures of widgets in tests.
namespace PixelProbe {

using Predicate = std::function<bool(QColor)>;

// The widget and its children as they paint themselves, 32-bit ARGB, over `background`
// (transparent by default, so that a painted alpha can be read back). The window background
// that QWidget::grab() adds is left out.
QImage grab(QWidget *widget, QColor background = Qt::transparent);

// Anything painted at all (alpha above 0).
bool painted(QColor c);
// Close to `target` in each channel, alpha included.
Predicate near(QColor target, int tolerance = 8);
// Mostly red: the alarm colour, also when blended with the dark background.
bool reddish(QColor c);

// The x of every pixel in row y (the y of every pixel in column x) that satisfies `is`.
QList<int> columnsWhere(const QImage &image, int y, const Predicate &is);
QList<int> rowsWhere(const QImage &image, int x, const Predicate &is);

// The smallest rectangle holding every pixel in `area` that satisfies `is` (empty when none).
QRect boundsWhere(const QImage &image, const Predicate &is, QRect area = {});

// Whether every pixel of `area` satisfies `is`.
bool allWhere(const QImage &image, QRect area, const Predicate &is);

// The largest value of one channel (0 red, 1 green, 2 blue, 3 alpha) in `area`.
int maxChannel(const QImage &image, QRect area, int channel);

// The numbers from `first` to `last` in steps of `step`.
QList<int> steps(int first, int last, int step);

} // namespace PixelProbe
