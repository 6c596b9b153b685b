#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

// Plain texts of the screens: one font, one colour.
namespace Labels {

QLabel *centred(const QString &text, const QFont &font, const QColor &color);
void setTextColor(QWidget *widget, const QColor &color);
// The font with the given letter spacing in pixels.
QFont spaced(QFont font, qreal spacing);

} // namespace Labels
