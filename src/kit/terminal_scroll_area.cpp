/*
 * Wraps content in a vertically scrolling area with a see-through background and styles its bar
 * with a Qt style sheet.
 */
#include "kit/terminal_scroll_area.h"

#include <QScrollArea>
#include <QScrollBar>

#include "kit/theme.h"

namespace {

QString rgba(const QColor &color) {
    // Alpha is written on the same 0 to 255 scale as the colours, so an opaque colour ends in 255.
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

} // namespace

namespace TerminalScrollArea {

QScrollArea *around(QWidget *content, Qt::ScrollBarPolicy verticalBar) {
    auto *area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(verticalBar);
    // The content follows the viewport's width. This matters because the horizontal bar is off,
    // and content kept wider could not be scrolled to.
    area->setWidgetResizable(true);
    area->viewport()->setAutoFillBackground(false);
    styleBar(area->verticalScrollBar());
    area->setWidget(content);
    content->setAutoFillBackground(false); // setWidget() turned it on
    return area;
}

void styleBar(QScrollBar *bar) {
    // %1 is the track, %2 the thumb and %3 the thickness; one arg() call fills all three.
    bar->setStyleSheet(
        QStringLiteral(
            "QScrollBar:vertical { background: %1; width: %3px; margin: 0; border: none; }"
            "QScrollBar::handle:vertical { background: %2; min-height: 30px; "
            "border: none; border-radius: 0; }"
            "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical "
            "{ height: 0; border: none; background: none; }"
            "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical "
            "{ background: none; }")
            .arg(rgba(Theme::withOpacity(Theme::darkGreen, 0.1)),
                 rgba(Theme::withOpacity(Theme::cyan, 0.8)), QString::number(barThickness)));
}

} // namespace TerminalScrollArea
