/*
 * Builds the log-in's first step around two inputs it does not create: the constructor only
 * reserves slots for the shared fields, refresh() places them there under this step's label, and
 * the button hands their texts to the flow.
 */
#include "auth/login_creds_view.h"

#include <QVBoxLayout>

#include "core/detached_task.h"
#include "core/login_flow.h"
#include "kit/busy_indicator.h"
#include "kit/hacker_button.h"
#include "kit/hacker_input.h"
#include "kit/theme.h"

LoginCredsView::LoginCredsView(LoginFlow *flow, SharedFields shared, QWidget *parent)
    : AuthStepView(QStringLiteral("АВТОРИЗАЦИЯ"), Theme::terminalGreen, shared, parent)
    , _flow(flow) {
    // The slots fix where the shared inputs go, key below identifier, before refresh() fills them.
    _identifierSlot = _addSlot();
    _content()->addSpacing(20);
    _keySlot = _addSlot();
    _content()->addSpacing(30);
    _addButton(new HackerButton(QStringLiteral("[ ИНИЦИАЛИЗАЦИЯ ]"), Theme::terminalGreen,
                                HackerButton::infinity),
               new BusyIndicator(BusyIndicator::Shape::bar, Theme::terminalGreen),
               [this] { _handleLoginStep1(); }, {shared.identifier, shared.securityKey});
}

void LoginCredsView::refresh() {
    _placeSharedFields(_identifierSlot, _keySlot, QStringLiteral("> IDENTIFIER:"));
}

void LoginCredsView::_handleLoginStep1() {
    runDetached(_flow->submitCredentials(_shared.identifier->text(), _shared.securityKey->text()));
}
