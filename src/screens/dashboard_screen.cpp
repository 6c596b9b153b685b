/*
 * Shows one centred header line filled from the profile, which the screen then keeps.
 */
#include "screens/dashboard_screen.h"

#include <QLabel>
#include <QVBoxLayout>

#include "theme.h"

DrovikDashboardScreen::DrovikDashboardScreen(ConsoleProfile profile, QWidget *parent)
    : QWidget(parent)
    , _profile(std::move(profile)) {
    auto *layout = new QVBoxLayout(this);
    // Reads _profile because the parameter has been moved from. The multi-argument arg()
    // substitutes in one pass, so a "%1" inside a name stays literal.
    auto *header = new QLabel(QStringLiteral("%1 %2 // %3 // ACCESS: LEVEL %4")
                                  .arg(_profile.firstName, _profile.lastName, _profile.username,
                                       QString::number(userLevelFrom(_profile.level))),
                              this);
    header->setFont(Theme::font(14, true));
    header->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::white.name()));
    layout->addWidget(header, 0, Qt::AlignCenter);
}
