/*
 * Lays out the agreement and connects its button to the contract signing. Holds travel from the
 * button to ContractSigning, and its stateChanged comes back to _refresh(), which derives the
 * banner, the button's look and the progress from the signing alone. The view keeps no signing
 * state of its own. Construction order matters: the signing must exist before the button is
 * connected to it, and the panel must be built before the first _refresh(), which uses the banner
 * and the button.
 */
#include "console/legal_screen.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "console/hold_to_sign_button.h"
#include "console/legal_clauses.h"
#include "console/legal_section.h"
#include "console/warning_banner.h"
#include "core/contract_signing.h"
#include "kit/device_pixels.h"
#include "kit/screen_host.h"
#include "kit/terminal_scroll_area.h"
#include "kit/terminal_text.h"
#include "kit/theme.h"

namespace {

constexpr int panelMaxWidth = 900;
// Used twice, as the panel's inner right margin and in the text's right margin. With a bar of 8,
// the text's own margin would be 60 - 8 - 2 = 50, and bar and gap bring it back to 60.
constexpr int barGap = 2;

// The clause panel: black at 60% inside a faint 1 px frame.
class ClausePanel : public QWidget {
public:
    explicit ClausePanel(QWidget *parent = nullptr)
        : QWidget(parent) {
        setMaximumWidth(panelMaxWidth);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

    // As wide as allowed; the column centres it when it is given more.
    QSize sizeHint() const override { return QSize(panelMaxWidth, QWidget::sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::withOpacity(Theme::black, 0.6));
        DevicePixels(painter).fillFrame(painter, rect(), 1,
                                        Theme::withOpacity(Theme::darkGreen, 0.3));
    }
};

} // namespace

LegalScreen::LegalScreen(Services &services, QString username, QString token, bool legalAccepted,
                         QWidget *parent)
    : QWidget(parent)
    , _contractSigning(new ContractSigning(
          services, std::move(username), std::move(token), legalAccepted,
          [this] { return ScreenHost::isShown(this); }, this)) {
    connect(_contractSigning, &ContractSigning::stateChanged, this, &LegalScreen::_refresh);

    auto *column = TerminalText::column(this);
    column->addWidget(TerminalText::label(
        QStringLiteral("СОГЛАШЕНИЕ ОБ ИСПОЛЬЗОВАНИИ ЗАКРЫТОЙ ИНФРАСТРУКТУРЫ"), Theme::cyan,
        {.pixelSize = 26, .weight = Theme::Weight::bold, .letterSpacing = 1.5}, this));
    column->addSpacing(10);
    column->addWidget(TerminalText::label(
        QStringLiteral("DROVIK_OS // УЗЕЛ ИЗОЛЯЦИИ ОТВЕТСТВЕННОСТИ V4.2 (DARK NODE)"),
        Theme::darkGreen, {.pixelSize = 14}, this));
    column->addSpacing(30);
    // The stretch gives the panel all the height left over. Because of the horizontal alignment
    // the layout takes the width from sizeHint() instead of stretching the panel, which is why
    // ClausePanel asks for its full 900.
    column->addWidget(_buildPanel(), 1, Qt::AlignHCenter);
    // Shows the starting state without waiting for a first stateChanged.
    _refresh();
}

// Created without a parent; adding it to the clause layout hands it to the content widget.
LegalSection *LegalScreen::_legalSection(const QString &heading, const QString &body) {
    return new LegalSection(heading, body);
}

QWidget *LegalScreen::_buildPanel() {
    auto *content = new QWidget;
    auto *clauses = new QVBoxLayout(content);
    // The text keeps 60 from the panel's right edge, the scroll bar standing in that margin.
    clauses->setContentsMargins(40, 40, 60 - TerminalScrollArea::barThickness - barGap, 40);
    clauses->setSpacing(0);
    for (const LegalClause &clause : legalClauses())
        clauses->addWidget(_legalSection(clause.heading, clause.body));
    clauses->addSpacing(20);
    _banner = new WarningBanner(QStringLiteral("ВНИМАНИЕ: БЕЗ ПРИНЯТИЯ ДАННЫХ УСЛОВИЙ ПОВЫШЕНИЕ "
                                               "УРОВНЯ ДОСТУПА ФИЗИЧЕСКИ ЗАБЛОКИРОВАНО"),
                                content);
    clauses->addWidget(_banner);
    clauses->addSpacing(40);
    clauses->addWidget(_buildInteractiveButton());
    clauses->addSpacing(20);

    // The bar is always on because the right margin above counts on its thickness; a bar that came
    // and went would shift the text's edge.
    _scrollArea = TerminalScrollArea::around(content, Qt::ScrollBarAlwaysOn);

    auto *panel = new ClausePanel;
    auto *inside = new QVBoxLayout(panel);
    // Inside the 1 px frame; the scroll bar keeps 2 from the panel's right edge.
    inside->setContentsMargins(1, 1, barGap, 1);
    inside->addWidget(_scrollArea);
    return panel;
}

HoldToSignButton *LegalScreen::_buildInteractiveButton() {
    _button = new HoldToSignButton;
    connect(_button, &HoldToSignButton::holdStarted, _contractSigning, &ContractSigning::startHold);
    connect(_button, &HoldToSignButton::holdEnded, _contractSigning, &ContractSigning::endHold);
    return _button;
}

// Safe to repeat, as it only copies the current state. Acceptance is tested first and so wins over
// signing. A hidden banner gives up its place in the layout, but the spacings of 20 and 40 around
// it stay, leaving 60 between the last clause and the button.
void LegalScreen::_refresh() {
    const bool accepted = _contractSigning->isAccepted();
    _banner->setVisible(!accepted);
    _button->setLook(accepted                        ? HoldToSignButton::Look::accepted
                     : _contractSigning->isSigning() ? HoldToSignButton::Look::signing
                                                     : HoldToSignButton::Look::hold);
    _button->setProgress(_contractSigning->holdProgress());
}
