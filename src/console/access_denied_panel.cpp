/*
 * Builds a fixed notice in one pass: an icon, a title, a divider and three lines of text, stacked
 * with set gaps inside a red bracketed frame in the middle of the panel. It keeps no pointer to
 * its parts and connects no signal, so the text stays as constructed.
 */
#include "console/access_denied_panel.h"

#include <QLabel>
#include <QVBoxLayout>

#include "kit/bracket_container.h"
#include "kit/icons.h"
#include "kit/terminal_text.h"
#include "kit/theme.h"

AccessDeniedPanel::AccessDeniedPanel(QWidget *parent)
    : QWidget(parent) {
    auto *content = new QWidget;
    auto *column = TerminalText::column(content);
    // Each label takes the full width of the column and centres its text within it. The icon below
    // is centred by the layout instead.
    auto addCentred = [&](QLabel *label) {
        label->setAlignment(Qt::AlignHCenter);
        column->addWidget(label);
    };
    column->addWidget(TerminalText::icon(Icons::accessDenied, 60, Theme::alarmRed, content,
                                         Icons::Style::outlined),
                      0, Qt::AlignHCenter);
    column->addSpacing(30);
    addCentred(TerminalText::label(
        QStringLiteral("ACCESS_DENIED // ДОСТУП ЗАПРЕЩЕН"), Theme::alarmRed,
        {.pixelSize = 20, .weight = Theme::Weight::bold, .letterSpacing = 2}, content));
    column->addSpacing(20);
    column->addWidget(new DividerLine(Theme::withOpacity(Theme::alarmRed, 0.3), content));
    column->addSpacing(20);
    // The level is part of the literal and is not read from a profile, so the notice is right for
    // level 0 alone.
    addCentred(TerminalText::label(QStringLiteral("ВАШ ТЕКУЩИЙ УРОВЕНЬ ДОПУСКА: [ 0 ]"),
                                   Theme::withOpacity(Theme::white, 0.7), {.pixelSize = 14},
                                   content));
    column->addSpacing(10);
    addCentred(TerminalText::label(
        QStringLiteral("ОЖИДАНИЕ ВЫДАЧИ РАЗРЕШЕНИЯ АДМИНИСТРАЦИЕЙ ЯДРА..."), Theme::alarmRed,
        {.pixelSize = 12, .weight = Theme::Weight::bold}, content));
    column->addSpacing(30);
    addCentred(
        TerminalText::label(QStringLiteral("СВЯЖИТЕСЬ С КУРАТОРОМ В TELEGRAM ДЛЯ ВЕРИФИКАЦИИ"),
                            Theme::darkGreen, {.pixelSize = 10}, content));

    auto *layout = TerminalText::column(this);
    // The alignment keeps the frame at its own size; without it the layout would stretch the frame
    // over the whole panel.
    layout->addWidget(new BracketContainer(content, panelWidth, Theme::alarmRed), 0,
                      Qt::AlignCenter);
}
