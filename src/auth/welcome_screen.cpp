/*
 * Builds the start screen, a vertically centred column of emblem, name, subtitle and connect
 * button over a grid background. All the work shown is done once in the constructor, which nests
 * the column in the grid and the grid in the screen, so Qt's parent ownership covers the widgets
 * placed in them. A click on the button is passed on through connectRequested, and nothing here
 * acts on it.
 */
#include "auth/welcome_screen.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QVBoxLayout>

#include "kit/grid_background.h"
#include "kit/hacker_button.h"
#include "kit/icons.h"
#include "kit/labels.h"
#include "kit/theme.h"
#include "kit/title_bar.h"

namespace {

constexpr double gridOpacity = 0.05;
constexpr int connectButtonWidth = 350;

} // namespace

WelcomeScreen::WelcomeScreen(QWidget *parent)
    : QWidget(parent) {
    auto *emblem = Labels::centred(Icons::text(Icons::emblem),
                                   Icons::font(80, Icons::Style::outlined), Theme::terminalGreen);
    emblem->setObjectName(QStringLiteral("emblem"));
    auto *name = Labels::centred(QStringLiteral("DROVIK OS"),
                                 Labels::spaced(Theme::font(40, Theme::Weight::bold), 8),
                                 Theme::terminalGreen);
    name->setObjectName(QStringLiteral("name"));
    // With no offset, the blurred shadow spreads evenly round the letters and looks like a glow.
    // The label takes ownership of the effect and can hold only one at a time.
    auto *glow = new QGraphicsDropShadowEffect(name);
    glow->setColor(Theme::terminalGreen);
    glow->setOffset(0, 0);
    glow->setBlurRadius(20);
    name->setGraphicsEffect(glow);
    auto *subtitle = Labels::centred(QStringLiteral("ЗАКРЫТАЯ КВАНТОВАЯ ИНФРАСТРУКТУРА"),
                                     Labels::spaced(Theme::font(14), 4), Theme::darkGreen);
    subtitle->setObjectName(QStringLiteral("subtitle"));
    _connect = new HackerButton(QStringLiteral("[ УСТАНОВИТЬ СОЕДИНЕНИЕ ]"), Theme::terminalGreen,
                                connectButtonWidth);
    connect(_connect, &QAbstractButton::clicked, this, &WelcomeScreen::connectRequested);

    auto *grid = new GridBackground(gridOpacity);
    auto *column = new QVBoxLayout(grid);
    column->setSpacing(0);
    // This stretch and the equal one at the end share the spare height, which keeps the column in
    // the middle at any window size.
    column->addStretch(1);
    column->addWidget(emblem, 0, Qt::AlignHCenter);
    column->addSpacing(20);
    column->addWidget(name, 0, Qt::AlignHCenter);
    column->addSpacing(10);
    column->addWidget(subtitle, 0, Qt::AlignHCenter);
    column->addSpacing(50);
    column->addWidget(_connect, 0, Qt::AlignHCenter);
    column->addStretch(1);

    auto *layers = new QVBoxLayout(this);
    // Without zero margins the layout's default border would leave a strip around the grid.
    layers->setContentsMargins(0, 0, 0, 0);
    layers->addWidget(grid);
    TitleBar::attachTo(this);
}
