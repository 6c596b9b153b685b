/*
 * Stacks an icon and a line with the module's index between two equal stretches, which keep the
 * pair in the vertical middle.
 */
#include "console/module_placeholder.h"

#include <QLabel>
#include <QVBoxLayout>

#include "kit/icons.h"
#include "kit/terminal_text.h"
#include "kit/theme.h"

ModulePlaceholder::ModulePlaceholder(int index, QWidget *parent)
    : QWidget(parent)
    , _index(index) {
    auto *text =
        TerminalText::label(QStringLiteral("МОДУЛЬ %1 В РАЗРАБОТКЕ...").arg(index),
                            Theme::withOpacity(Theme::darkGreen, 0.5), {.pixelSize = 12}, this);
    // The label is added to the column without an alignment and spans its width, so it has to
    // centre its own text.
    text->setAlignment(Qt::AlignHCenter);
    auto *column = TerminalText::column(this);
    column->addStretch();
    column->addWidget(TerminalText::icon(Icons::modulePlaceholder, 40, Theme::darkGreen, this), 0,
                      Qt::AlignHCenter);
    column->addSpacing(20);
    column->addWidget(text);
    column->addStretch();
}
