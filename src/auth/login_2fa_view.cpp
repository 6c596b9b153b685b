#include "auth/login_2fa_view.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/detached_task.h"
#include "core/input_filter.h"
#include "core/login_flow.h"
#include "kit/busy_indicator.h"
#include "kit/hacker_button.h"
#include "kit/hacker_input.h"
#include "kit/icons.h"
#include "kit/labels.h"
#include "kit/theme.h"

Login2FAView::Login2FAView(LoginFlow *flow, SharedFields shared, QWidget *parent)
    : AuthStepView(QStringLiteral("АВТОРИЗАЦИЯ"), Theme::amber, shared, parent)
    , _flow(flow)
    , _codeController(
          new HackerInput(QStringLiteral("> ВВЕДИТЕ 6-ЗНАЧНЫЙ КОД (2FA):"), Theme::amber)) {
    _content()->addWidget(
        Labels::centred(Icons::text(Icons::oneTimeCode), Icons::font(50), Theme::amber));
    _content()->addSpacing(20);
    _codeController->setObjectName(QStringLiteral("loginCode"));
    _codeController->setFilters({digitsOnly, maxLength(oneTimeCodeLength)});
    _content()->addWidget(_codeController);
    _content()->addSpacing(30);
    _addButton(new HackerButton(QStringLiteral("[ ПОДТВЕРДИТЬ СИГНАТУРУ ]"), Theme::amber,
                                HackerButton::infinity),
               new BusyIndicator(BusyIndicator::Shape::circle, Theme::amber),
               [this] { _handleLoginStep2(); }, {_codeController});
}

void Login2FAView::_handleLoginStep2() {
    runDetached(_flow->submitCode(_shared.identifier->text(), _shared.securityKey->text(),
                                  _codeController->text()));
}
