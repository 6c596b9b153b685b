#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include "kit/plain_label.h"

// Plain texts of the screens: one font, one colour.
namespace Labels {

PlainLabel *centred(const QString &text, const QFont &font, const QColor &color);
void setTextColor(QWidget *widget, const QColor &color);
// The font with the given letter spacing in pixels.
QFont spaced(QFont font, qreal spacing);

} // namespace Labels
