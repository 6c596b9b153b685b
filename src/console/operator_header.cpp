/*
 * Builds the sidebar's header once, in the constructor: an identity row with the avatar beside the
 * name and identifier, a status row with the level tag and the online mark, and a divider below.
 * The texts are taken from the profile at that moment and nothing here updates them later, so a
 * changed profile needs a new header.
 */
#include "console/operator_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "console/avatar_box.h"
#include "kit/device_pixels.h"
#include "kit/terminal_text.h"
#include "kit/theme.h"

namespace {

// A label inside a 1 px frame of its colour at half strength, padded 8 by 3.
class LevelTag : public PlainLabel {
public:
    LevelTag(const QString &text, QWidget *parent)
        : PlainLabel(text, parent) {
        setFont(Theme::font(9, Theme::Weight::bold));
        // The frame is painted inside the label's own rectangle, so its 1 px is added to the
        // padding: 9 at the sides, 4 above and below. Without it the text would sit closer to the
        // frame than 8 by 3.
        setContentsMargins(8 + 1, 3 + 1, 8 + 1, 3 + 1);
        TerminalText::setColor(this, Theme::terminalGreen);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setMaximumLines(1);
    }

protected:
    void paintEvent(QPaintEvent *event) override {
        PlainLabel::paintEvent(event);
        QPainter painter(this);
        DevicePixels(painter).fillFrame(painter, rect(), 1,
                                        Theme::withOpacity(Theme::terminalGreen, 0.5));
    }
};

} // namespace

// The level comes as a number beside the profile, whose own level is text; a `userLevel` of 3
// reads "ACCESS: LEVEL 3".
OperatorHeader::OperatorHeader(const ConsoleProfile &profile, int userLevel, const QUrl &service,
                               QWidget *parent)
    : QWidget(parent) {
    _avatar = new AvatarBox(profile.avatar, service, this);
    auto *name = TerminalText::label(
        profile.firstName + QLatin1Char(' ') + profile.lastName, Theme::white,
        {.pixelSize = 14, .weight = Theme::Weight::bold, .letterSpacing = 1.0}, this);
    name->setMaximumLines(3);
    auto *id = TerminalText::label(QStringLiteral("ID: ") + profile.username, Theme::darkGreen,
                                   {.pixelSize = 10}, this);
    id->setMaximumLines(2);
    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    // Equal stretches above and below keep the two lines centred against a taller avatar.
    names->addStretch();
    names->addWidget(name);
    names->addSpacing(5);
    names->addWidget(id);
    names->addStretch();

    auto *identity = new QHBoxLayout;
    identity->setSpacing(0);
    identity->addWidget(_avatar, 0, Qt::AlignVCenter);
    identity->addSpacing(15);
    // The names take the width the avatar leaves, so a long name wraps there, up to its line
    // limit.
    identity->addLayout(names, 1);

    _levelTag = new LevelTag(QStringLiteral("ACCESS: LEVEL ") + QString::number(userLevel), this);
    auto *status = new QHBoxLayout;
    status->setSpacing(0);
    status->addWidget(_levelTag);
    status->addSpacing(10);
    status->addWidget(TerminalText::label(QStringLiteral("● ONLINE"), Theme::terminalGreen,
                                          {.pixelSize = 9, .weight = Theme::Weight::bold}, this));
    // Takes up the spare width, keeping the tag and the mark together at the left.
    status->addStretch();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 10, 20, 10);
    column->setSpacing(0);
    column->addLayout(identity);
    column->addSpacing(15);
    column->addLayout(status);
    column->addSpacing(20);
    column->addWidget(new DividerLine(Theme::withOpacity(Theme::darkGreen, 0.2), this));
}
