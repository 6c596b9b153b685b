/*
 * Lays out a static finance page: a heading above an amber bracketed panel with a caption and an
 * amount.
 */
#include "screens/finance_screen.h"

#include <QVBoxLayout>

#include "screens/terminal_text.h"
#include "theme.h"
#include "widgets/hacker_ui/bracket_container.h"

FinanceScreen::FinanceScreen(QWidget *parent)
    : QWidget(parent) {
    auto *balance = new QWidget;
    auto *balanceColumn = TerminalText::column(balance);
    balanceColumn->addWidget(TerminalText::label(QStringLiteral("ТЕКУЩИЙ БАЛАНС (ГОД):"),
                                                 Theme::amber, 12, false, 0, balance));
    balanceColumn->addSpacing(10);
    // The amount is literal text; nothing here computes or refreshes it.
    balanceColumn->addWidget(TerminalText::label(QStringLiteral("1,250,000.00 ₽"), Theme::white,
                                                 32, true, 0, balance));

    auto *column = TerminalText::column(this);
    column->addWidget(TerminalText::label(QStringLiteral("ФИНАНСОВЫЙ УЗЕЛ // КОНТРОЛЬ АКТИВОВ"),
                                          Theme::cyan, 24, true, 2, this));
    column->addSpacing(30);
    // With an alignment set, the layout sizes the panel by its hint instead of stretching it
    // across the column.
    column->addWidget(new BracketContainer(balance, panelWidth, Theme::amber), 0, Qt::AlignLeft);
    // Takes up the spare height, which keeps the heading and panel at the top.
    column->addStretch();
}
