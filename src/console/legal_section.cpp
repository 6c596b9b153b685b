/*
 * Lays out one clause: a row with a coloured bar and the heading, then the body as rich text
 * beneath. Both texts are fixed at construction, and the 30 below belongs to the section itself,
 * so a list of sections needs no spacing of its own.
 */
#include "console/legal_section.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "kit/terminal_text.h"
#include "kit/theme.h"

namespace {

constexpr int bodySize = 14;
constexpr double bodyLineHeight = 1.5;

// The dark green bar beside a heading, as tall as the heading.
class HeadingBar : public QWidget {
public:
    explicit HeadingBar(QWidget *parent)
        : QWidget(parent) {
        setFixedWidth(3);
        // A plain QWidget paints no background by itself; with this set, Qt fills it with the
        // palette's Window colour chosen below.
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, Theme::darkGreen);
        setPalette(palette);
    }
};

} // namespace

LegalSection::LegalSection(const QString &heading, const QString &body, QWidget *parent)
    : QWidget(parent) {
    _heading = TerminalText::label(
        heading, Theme::white, {.pixelSize = 15, .weight = Theme::Weight::bold, .letterSpacing = 1},
        this);
    _body = TerminalText::label({}, Theme::withOpacity(Theme::white, 0.7), {.pixelSize = bodySize},
                                this);
    _body->setTextFormat(Qt::RichText);
    // The line height is set through the markup: 14 * 1.5 gives 21px. Escaping keeps characters
    // such as < and & in the body as text, and inserting the body last leaves a %1 inside it
    // untouched.
    _body->setText(QStringLiteral("<div style=\"line-height: %1px\">%2</div>")
                       .arg(int(bodySize * bodyLineHeight))
                       .arg(body.toHtmlEscaped()));

    auto *headingRow = new QHBoxLayout;
    headingRow->setSpacing(0);
    headingRow->addWidget(new HeadingBar(this));
    headingRow->addSpacing(12);
    headingRow->addWidget(_heading, 1);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 30);
    column->setSpacing(0);
    column->addLayout(headingRow);
    column->addSpacing(12);
    column->addWidget(_body);
}
