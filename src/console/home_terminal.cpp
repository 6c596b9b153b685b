/*
 * Builds a static panel once, in the constructor: labels are stacked in a content widget, a
 * BracketContainer frames that widget, and a stretch beneath takes the spare height so the panel
 * stays at the top. No label is kept in a member, so a changed name needs a new HomeTerminal.
 */
#include "console/home_terminal.h"

#include <QVBoxLayout>

#include "kit/bracket_container.h"
#include "kit/terminal_text.h"
#include "kit/theme.h"

HomeTerminal::HomeTerminal(const QString &firstName, const QString &lastName, QWidget *parent)
    : QWidget(parent) {
    auto *content = new QWidget;
    auto *column = TerminalText::column(content);
    column->addWidget(TerminalText::label(
        QStringLiteral("ЦЕНТРАЛЬНЫЙ ТЕРМИНАЛ"), Theme::cyan,
        {.pixelSize = 24, .weight = Theme::Weight::bold, .letterSpacing = 2}, content));
    column->addSpacing(20);
    TerminalLabel *operatorLine = TerminalText::label(
        QStringLiteral("> ОПЕРАТОР: ") + firstName + QLatin1Char(' ') + lastName,
        Theme::terminalGreen, {.pixelSize = 14}, content);
    // The name comes from the caller and can be long; three lines at most keep it from pushing the
    // rows below down without bound.
    operatorLine->setMaximumLines(3);
    column->addWidget(operatorLine);
    column->addWidget(TerminalText::label(QStringLiteral("> ТЕКУЩИЙ УЗЕЛ: DROVIK_CORE_MAIN"),
                                          Theme::terminalGreen, {.pixelSize = 14}, content));
    column->addSpacing(40);
    column->addWidget(TerminalText::label(QStringLiteral("[ СИСТЕМНЫЙ СТАТУС ]"), Theme::cyan,
                                          {.pixelSize = 14, .weight = Theme::Weight::bold},
                                          content));
    column->addSpacing(20);

    auto *layout = TerminalText::column(this);
    layout->addWidget(
        new BracketContainer(content, BracketContainer::infinity, Theme::terminalGreen));
    layout->addStretch();
}
