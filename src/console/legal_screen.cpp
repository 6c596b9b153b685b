#include "console/legal_screen.h"

#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "console/hold_to_sign_button.h"
#include "console/legal_clauses.h"
#include "console/legal_section.h"
#include "console/warning_banner.h"
#include "core/detached_task.h"
#include "core/hold_controller.h"
#include "kit/screen_host.h"
#include "kit/terminal_scroll_area.h"
#include "kit/terminal_text.h"
#include "kit/theme.h"
#include "services/api_service.h"
#include "services/diagnostic_output.h"

namespace {

constexpr int panelMaxWidth = 900;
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
        painter.setPen(QPen(Theme::withOpacity(Theme::darkGreen, 0.3), 1));
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

} // namespace

LegalScreen::LegalScreen(QString username, bool legalAccepted, QWidget *parent)
    : QWidget(parent)
    , _username(std::move(username))
    , _isAccepted(legalAccepted)
    , _hold(new HoldController(this)) {
    connect(_hold, &HoldController::valueChanged, this, &LegalScreen::_onHoldValue);

    auto *column = TerminalText::column(this);
    column->addWidget(TerminalText::label(
        QStringLiteral("СОГЛАШЕНИЕ ОБ ИСПОЛЬЗОВАНИИ ЗАКРЫТОЙ ИНФРАСТРУКТУРЫ"), Theme::cyan,
        {.pixelSize = 26, .weight = Theme::Weight::bold, .letterSpacing = 1.5}, this));
    column->addSpacing(10);
    column->addWidget(TerminalText::label(
        QStringLiteral("DROVIK_OS // УЗЕЛ ИЗОЛЯЦИИ ОТВЕТСТВЕННОСТИ V4.2 (DARK NODE)"),
        Theme::darkGreen, {.pixelSize = 14}, this));
    column->addSpacing(30);
    column->addWidget(_buildPanel(), 1, Qt::AlignHCenter);
    _refresh();
}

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
    connect(_button, &HoldToSignButton::holdStarted, this, &LegalScreen::_onHoldStarted);
    connect(_button, &HoldToSignButton::holdEnded, this, &LegalScreen::_onHoldEnded);
    return _button;
}

bool LegalScreen::_isOnScreen() const {
    return ScreenHost::isShown(this);
}

void LegalScreen::_refresh() {
    _banner->setVisible(!_isAccepted);
    _button->setLook(_isAccepted  ? HoldToSignButton::Look::accepted
                     : _isSigning ? HoldToSignButton::Look::signing
                                  : HoldToSignButton::Look::hold);
    _button->setProgress(_holdProgress);
}

void LegalScreen::_onHoldStarted() {
    if (_isSigning || _isAccepted)
        return;
    _attemptsThisHold = 0;
    _hold->forward();
}

void LegalScreen::_onHoldEnded() {
    if (!_isSigning && !_isAccepted)
        _hold->reverse();
}

void LegalScreen::_onHoldValue(double value) {
    if (!_isOnScreen())
        return;
    _holdProgress = value;
    _refresh();
    // Only a hold's first attempt starts here; the retry is the failed attempt's own to start.
    if (value >= signingThreshold && !_isSigning && !_isAccepted && _attemptsThisHold == 0)
        runDetached(_signContract());
}

QCoro::Task<> LegalScreen::_signContract() {
    QPointer<LegalScreen> self(this);
    // Taken by value: the lines still print when the view is gone before the answer.
    const QString username = _username;
    printDiagnosticLine(QStringLiteral("[DEBUG_DROVIK] ЗАПУСК ОТПРАВКИ КОНТРАКТА..."));
    printDiagnosticLine(QStringLiteral("[DEBUG_DROVIK] TARGET USERNAME: \"%1\"").arg(username));
    // Set before the wait, so that the hold's later frames start no second request.
    _isSigning = true;
    ++_attemptsThisHold;
    _refresh();

    try {
        const ApiResult result = co_await ApiService::acceptLegal(username);
        printDiagnosticLine(QStringLiteral("[DEBUG_DROVIK] ОТВЕТ ОТ СЕРВЕРА: ") +
                            result.toMapText());
        if (!self || !self->_isOnScreen())
            co_return;
        if (!result.success) {
            _afterFailedAttempt();
            co_return;
        }
        _isSigning = false;
        // Accepted first, so that putting the hold at its end starts nothing.
        _isAccepted = true;
        _hold->setValue(1);
        _refresh();
    } catch (const std::exception &error) {
        printDiagnosticLine(QStringLiteral("[DEBUG_DROVIK] ОШИБКА: ") +
                            QString::fromUtf8(error.what()));
        if (!self || !self->_isOnScreen())
            co_return;
        _afterFailedAttempt();
    }
}

void LegalScreen::_afterFailedAttempt() {
    const bool retry = _attemptsThisHold < attemptsPerHold;
    // Through a retry the waiting look stays and the pointer is still ignored.
    _isSigning = retry;
    _hold->reverse();
    _refresh();
    // From the event loop: a refusal can come back inside the call that made the attempt, and
    // the retry must not nest in it.
    if (retry)
        QTimer::singleShot(0, this, &LegalScreen::_retrySigning);
}

void LegalScreen::_retrySigning() {
    if (_isOnScreen()) {
        runDetached(_signContract());
        return;
    }
    _isSigning = false;
    _refresh();
}
