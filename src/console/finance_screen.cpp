/*
 * Lays out a title above an amber bracketed panel with a caption and a sum, all built once in the
 * constructor from literals.
 */
#include "console/finance_screen.h"

#include <QVBoxLayout>

#include "kit/bracket_container.h"
#include "kit/terminal_text.h"
#include "kit/theme.h"

FinanceScreen::FinanceScreen(QWidget *parent)
    : QWidget(parent) {
    auto *balance = new QWidget;
    auto *balanceColumn = TerminalText::column(balance);
    balanceColumn->addWidget(TerminalText::label(QStringLiteral("ТЕКУЩИЙ БАЛАНС (ГОД):"),
                                                 Theme::amber, {.pixelSize = 12}, balance));
    balanceColumn->addSpacing(10);
    // The sum is ready-made text, separators and currency sign included, so no number formatting
    // or locale affects it.
    balanceColumn->addWidget(TerminalText::label(QStringLiteral("1,250,000.00 ₽"), Theme::white,
                                                 {.pixelSize = 32, .weight = Theme::Weight::bold},
                                                 balance));

    auto *column = TerminalText::column(this);
    column->addWidget(TerminalText::label(
        QStringLiteral("ФИНАНСОВЫЙ УЗЕЛ // КОНТРОЛЬ АКТИВОВ"), Theme::cyan,
        {.pixelSize = 24, .weight = Theme::Weight::bold, .letterSpacing = 2}, this));
    column->addSpacing(30);
    // The left alignment keeps the panel from being stretched across the module area, and the
    // stretch after it holds the title and the panel at the top.
    column->addWidget(new BracketContainer(balance, panelWidth, Theme::amber), 0, Qt::AlignLeft);
    column->addStretch();
}
