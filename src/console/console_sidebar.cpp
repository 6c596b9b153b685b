/*
 * Stacks the header, the menu and the footer in a column of fixed width and paints the ground and
 * border behind them. The stretch goes to the scrolling menu, so the header and the footer stay in
 * place.
 */
#include "console/console_sidebar.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "kit/terminal_scroll_area.h"
#include "kit/theme.h"

ConsoleSidebar::ConsoleSidebar(QWidget *header, QWidget *menu, QWidget *footer, QWidget *parent)
    : QWidget(parent) {
    setFixedWidth(sidebarWidth);
    // Qt then skips erasing the background, which obliges paintEvent to fill the whole rectangle;
    // an area left out would show stale pixels.
    setAttribute(Qt::WA_OpaquePaintEvent);

    _menuArea = TerminalScrollArea::around(menu, Qt::ScrollBarAsNeeded);

    auto *column = new QVBoxLayout(this);
    // The right border keeps its pixel.
    column->setContentsMargins(0, titleBarClearance, 1, 0);
    column->setSpacing(0);
    column->addWidget(header);
    column->addWidget(_menuArea, 1);
    column->addWidget(footer);
}

void ConsoleSidebar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::sidebarBlack);
    painter.fillRect(QRect(width() - 1, 0, 1, height()), Theme::withOpacity(Theme::darkGreen, 0.3));
}
