#include "auth/auth_step_view.h"

#include <QLabel>
#include <QVBoxLayout>

#include "kit/busy_indicator.h"
#include "kit/hacker_button.h"
#include "kit/hacker_input.h"
#include "kit/labels.h"
#include "kit/plain_label.h"
#include "kit/theme.h"

namespace {

const QString retryStoreCaption = QStringLiteral("[ ПОВТОРИТЬ СОХРАНЕНИЕ ]");

} // namespace

AuthStepView::AuthStepView(const QString &heading, const QColor &accentColor, SharedFields shared,
                           QWidget *parent)
    : QWidget(parent)
    , _shared(shared)
    , _accentColor(accentColor)
    , _column(new QVBoxLayout(this)) {
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    _column->addWidget(_buildHeader(heading));
    _column->addSpacing(30);
    _errorLine = _buildError();
    _column->addWidget(_errorLine);
}

QLabel *AuthStepView::_buildHeader(const QString &heading) {
    QLabel *label = Labels::centred(
        heading, Labels::spaced(Theme::font(24, Theme::Weight::bold), 5), _accentColor);
    label->setObjectName(QStringLiteral("heading"));
    return label;
}

QLabel *AuthStepView::_buildError() {
    PlainLabel *label =
        Labels::centred(QString(), Theme::font(12, Theme::Weight::bold), Theme::alarmRed);
    label->setObjectName(QStringLiteral("errorLine"));
    label->setWordWrap(true);
    label->setMaximumLines(4); // the service's refusal may be any length
    label->setContentsMargins(0, 0, 0, 20);
    label->hide();
    return label;
}

QBoxLayout *AuthStepView::_addSlot() {
    auto *slot = new QVBoxLayout;
    slot->setContentsMargins(0, 0, 0, 0);
    _column->addLayout(slot);
    return slot;
}

void AuthStepView::_placeSharedFields(QBoxLayout *identifierSlot, QBoxLayout *keySlot,
                                      const QString &identifierLabel) {
    const std::pair<HackerInput *, QBoxLayout *> places[] = {{_shared.identifier, identifierSlot},
                                                             {_shared.securityKey, keySlot}};
    for (const auto &[field, slot] : places) {
        // Adding the field takes it out of the step that showed it before.
        if (slot->indexOf(field) < 0) {
            slot->addWidget(field);
            field->show();
        }
        field->setColor(_accentColor);
    }
    _shared.identifier->setLabel(identifierLabel);
}

void AuthStepView::_addButton(HackerButton *button, BusyIndicator *busy,
                              std::function<void()> action, QList<QWidget *> fields,
                              Qt::Alignment alignment) {
    _button = button;
    _caption = button->text();
    _action = std::move(action);
    // While a completed log-in waits for its token to be stored, the button retries the store
    // instead of asking the service again.
    connect(button, &QAbstractButton::clicked, this, [this] {
        if (_retriesStore)
            emit storeRetryRequested();
        else
            _action();
    });
    // A click leaves the focus in the field; the keyboard still reaches the button with Tab.
    button->setFocusPolicy(Qt::TabFocus);
    _column->addWidget(button, 0, alignment);
    _busy = busy;
    if (busy) {
        const bool circle = busy->shape() == BusyIndicator::Shape::circle;
        _column->addWidget(busy, 0, circle ? Qt::AlignHCenter : Qt::Alignment());
        busy->hide();
    }
    _focusOrder = std::move(fields);
    _focusOrder << button;
}

void AuthStepView::showFrame(const Frame &frame) {
    _errorLine->setVisible(frame.errorMessage.has_value());
    if (frame.errorMessage)
        _errorLine->setText(QStringLiteral(">> ") + *frame.errorMessage);
    if (_busy) {
        _busy->setVisible(frame.isLoading);
        _button->setVisible(!frame.isLoading);
    }
    _retriesStore = frame.retriesStore;
    _button->setText(frame.retriesStore ? retryStoreCaption : _caption);
}

void AuthStepView::pressButton() {
    if (_button && _button->isVisibleTo(this))
        _button->click();
}
