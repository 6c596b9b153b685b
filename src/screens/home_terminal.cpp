/*
 * Builds a green bracketed panel with the operator's name, a node line and a status heading. The
 * name comes from the constructor's arguments and the rest is fixed text. Neither argument is
 * stored, so the page does not follow a later change of name.
 */
#include "screens/home_terminal.h"

#include <QVBoxLayout>

#include "screens/terminal_text.h"
#include "theme.h"
#include "widgets/hacker_ui/bracket_container.h"

HomeTerminal::HomeTerminal(const QString &firstName, const QString &lastName, QWidget *parent)
    : QWidget(parent) {
    auto *content = new QWidget;
    auto *column = TerminalText::column(content);
    column->addWidget(TerminalText::label(QStringLiteral("ЦЕНТРАЛЬНЫЙ ТЕРМИНАЛ"), Theme::cyan, 24,
                                          true, 2, content));
    column->addSpacing(20);
    TerminalLabel *operatorLine = TerminalText::label(QStringLiteral("> ОПЕРАТОР: ") + firstName +
                                                          QLatin1Char(' ') + lastName,
                                                      Theme::terminalGreen, 14, false, 0, content);
    // The name can be of any length, unlike the fixed lines around it, so only this label is
    // capped.
    operatorLine->setMaximumLines(3);
    column->addWidget(operatorLine);
    column->addWidget(TerminalText::label(QStringLiteral("> ТЕКУЩИЙ УЗЕЛ: DROVIK_CORE_MAIN"),
                                          Theme::terminalGreen, 14, false, 0, content));
    column->addSpacing(40);
    column->addWidget(TerminalText::label(QStringLiteral("[ СИСТЕМНЫЙ СТАТУС ]"), Theme::cyan, 14,
                                          true, 0, content));
    column->addSpacing(20);

    auto *layout = TerminalText::column(this);
    // Added without an alignment, so the panel may fill the column's width.
    layout->addWidget(
        new BracketContainer(content, BracketContainer::infinity, Theme::terminalGreen));
    // Absorbs the height left over, so the panel stays at the top.
    layout->addStretch();
}
