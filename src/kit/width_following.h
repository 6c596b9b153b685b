#pragma once

#include <QSize>

class QWidget;

// Size rules shared by the kit's widgets whose height follows their width (wrapping text, a
// panel around such text). Their heightForWidth() gives the height for a width; these helpers
// turn it into hints that keep them exactly that tall in any layout.
namespace WidthFollowing {

// The size to ask for: the width the layout gave last (the natural width before any), with the
// height for that width.
QSize hint(const QWidget *widget, int naturalWidth);

// The smallest size: `minimumWidth` wide, as tall as at the natural width (not as tall as the
// text would grow at the minimum width, which would make whole windows needlessly tall).
QSize minimum(const QWidget *widget, int minimumWidth, int naturalWidth);

// Call after every resize: asks the layout again when the height no longer fits the width.
void afterResize(QWidget *widget);

} // namespace WidthFollowing
