/*
 * Builds a screen of one large, centred label in terminal green, then attaches a title bar; the
 * label and its layout belong to the widget.
 */
#include "welcome_screen.h"

#include <QLabel>
#include <QVBoxLayout>

#include "theme.h"
#include "title_bar.h"

WelcomeScreen::WelcomeScreen(QWidget *parent)
    : QWidget(parent) {
    auto *layout = new QVBoxLayout(this);
    auto *name = new QLabel(QStringLiteral("DROVIK OS"), this);
    name->setFont(Theme::font(48, true));
    name->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::terminalGreen.name()));
    layout->addWidget(name, 0, Qt::AlignCenter);
    TitleBar::attachTo(this);
}
