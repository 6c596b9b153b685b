/*
 * Shows the enrolment link as a QR code and sends the code typed below it to the registration
 * flow. refresh() takes the link from the flow, so it has to run once the flow has one and again
 * when the link changes. The typed code stays in this view's own field until clearCode() empties
 * it. The identifier that goes with it is read from the shared input, though this step gives that
 * input no slot.
 */
#include "auth/register_qr_view.h"

#include <QLabel>
#include <QVBoxLayout>

#include "auth/qr_code_view.h"
#include "core/detached_task.h"
#include "core/input_filter.h"
#include "core/registration_flow.h"
#include "kit/hacker_button.h"
#include "kit/hacker_input.h"
#include "kit/labels.h"
#include "kit/theme.h"

namespace {

const QColor hintGrey = QColor::fromRgba(0xFF9E9E9E);
constexpr int panelPadding = 10;

// The white panel that the QR code's transparent ground lets show through.
QWidget *whitePanel(QrCodeView *code) {
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("qrPanel"));
    // A plain child widget does not paint its palette's window colour by itself; without this the
    // dark modules would be drawn straight on the screen's background.
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Theme::white);
    panel->setPalette(palette);
    auto *layout = new QVBoxLayout(panel);
    // The code is 140 wide, so the panel comes to 160. Together with the code's own quiet margin
    // of 10, that leaves 20 of white between the modules and the panel's edge.
    layout->setContentsMargins(panelPadding, panelPadding, panelPadding, panelPadding);
    layout->addWidget(code);
    return panel;
}

} // namespace

RegisterQRView::RegisterQRView(RegistrationFlow *flow, SharedFields shared, QWidget *parent)
    : AuthStepView(QStringLiteral("РЕГИСТРАЦИЯ"), Theme::amber, shared, parent)
    , _flow(flow)
    , _qrCode(new QrCodeView)
    , _verifyCodeController(new HackerInput(QStringLiteral("TOKEN"), Theme::amber)) {
    _content()->addWidget(Labels::centred(QStringLiteral("ШАГ 2: КВАНТОВАЯ СИНХРОНИЗАЦИЯ"),
                                          Labels::spaced(Theme::font(14, Theme::Weight::bold), 2),
                                          Theme::amber));
    _content()->addSpacing(20);
    // Centring also keeps the panel at its own width; without an alignment the layout would
    // stretch it across the column.
    _content()->addWidget(whitePanel(_qrCode), 0, Qt::AlignHCenter);
    _content()->addSpacing(15);
    _content()->addWidget(Labels::centred(QStringLiteral("СКАНИРУЙТЕ В GOOGLE AUTHENTICATOR"),
                                          Theme::font(10), hintGrey));
    _content()->addSpacing(25);
    _content()->addWidget(Labels::centred(QStringLiteral("> ВВЕДИТЕ ПОЛУЧЕННЫЙ КОД ДЛЯ АКТИВАЦИИ:"),
                                          Theme::font(12), Theme::amber));
    _content()->addSpacing(10);
    _verifyCodeController->setObjectName(QStringLiteral("verifyCode"));
    _verifyCodeController->setHint(QStringLiteral("123456"));
    _verifyCodeController->setFilters({digitsOnly, maxLength(oneTimeCodeLength)});
    _content()->addWidget(_verifyCodeController);
    _content()->addSpacing(20);
    // No progress indicator: the button stays, and stays usable, while a request runs.
    _addButton(
        new HackerButton(QStringLiteral("[ ПОДТВЕРДИТЬ И АКТИВИРОВАТЬ ]"), Theme::amber), nullptr,
        [this] { _handleFinalVerification(); }, {_verifyCodeController}, Qt::AlignHCenter);
}

void RegisterQRView::refresh() {
    // Refreshing with an unchanged link costs little, as the QR view returns early on the same
    // text. An empty link leaves the white panel without modules.
    _qrCode->setText(_flow->totpUri());
}

void RegisterQRView::clearCode() {
    _verifyCodeController->setText(QString());
}

void RegisterQRView::_handleFinalVerification() {
    runDetached(_flow->verifyCode(_shared.identifier->text(), _verifyCodeController->text()));
}
