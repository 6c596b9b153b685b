// The QR enrolment step that ends a registration.
#include "auth/auth_modal.h"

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

// fromRgba reads the value as alpha, red, green, blue: FF is fully opaque, and three equal parts
// of 9E give a neutral grey.
const QColor hintGrey = QColor::fromRgba(0xFF9E9E9E);
constexpr int panelPadding = 10;

// The white panel that the QR code's transparent ground lets show through.
QWidget *whitePanel(QrCodeView *code) {
    // Created without a parent; the panel gets one, and with it an owner, when the caller adds it
    // to the view's column.
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("qrPanel"));
    // A plain child widget does not paint its own background by default. Without this flag the
    // white set in the palette would not show, and the black modules would lie on whatever is
    // behind the panel.
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Theme::white);
    panel->setPalette(palette);
    auto *layout = new QVBoxLayout(panel);
    // The padding adds to the quiet margin inside the code: a 140-wide view with 10 on each side
    // makes a panel 160 wide, with 10 + 10 = 20 of white around the modules.
    layout->setContentsMargins(panelPadding, panelPadding, panelPadding, panelPadding);
    layout->addWidget(code);
    return panel;
}

} // namespace

QWidget *AuthModal::_viewRegisterQR() {
    StepView &view = _registerQRView;
    if (!view.widget) {
        _beginView(view);
        view.column->addWidget(
            Labels::centred(QStringLiteral("ШАГ 2: КВАНТОВАЯ СИНХРОНИЗАЦИЯ"),
                            Labels::spaced(Theme::font(14, Theme::Weight::bold), 2), Theme::amber));
        view.column->addSpacing(20);
        _qrCode = new QrCodeView;
        // The alignment keeps the panel at its preferred width; without it the white would stretch
        // across the column.
        view.column->addWidget(whitePanel(_qrCode), 0, Qt::AlignHCenter);
        view.column->addSpacing(15);
        view.column->addWidget(Labels::centred(QStringLiteral("СКАНИРУЙТЕ В GOOGLE AUTHENTICATOR"),
                                               Theme::font(10), hintGrey));
        view.column->addSpacing(25);
        view.column->addWidget(
            Labels::centred(QStringLiteral("> ВВЕДИТЕ ПОЛУЧЕННЫЙ КОД ДЛЯ АКТИВАЦИИ:"),
                            Theme::font(12), Theme::amber));
        view.column->addSpacing(10);
        _verifyCodeController->setLabel(QStringLiteral("TOKEN"));
        _verifyCodeController->setColor(Theme::amber);
        _verifyCodeController->setHint(QStringLiteral("123456"));
        _verifyCodeController->setFilters({digitsOnly, maxLength(oneTimeCodeLength)});
        view.column->addWidget(_verifyCodeController);
        _verifyCodeController->show();
        view.column->addSpacing(20);
        view.focusOrder = {_verifyCodeController};
        auto *button =
            new HackerButton(QStringLiteral("[ ПОДТВЕРДИТЬ И АКТИВИРОВАТЬ ]"), Theme::amber);
        // No progress indicator: the button stays, and stays usable, while a request runs.
        _addAction(view, button, nullptr, &AuthModal::_handleFinalVerification);
        // setAlignment finds only a widget that is already in the layout, so this has to come
        // after _addAction.
        view.column->setAlignment(button, Qt::AlignHCenter);
    }
    // Runs on every call because the URI can change after the view was built. Repeating it is
    // cheap: QrCodeView returns early when the text is the same and encodes only a new one.
    _qrCode->setText(_state->totpUri());
    return view.widget;
}

void AuthModal::_handleFinalVerification() {
    // The identifier comes from the shared field, which is not visible in this step but keeps what
    // was typed into the form. It must not be emptied before the code has been submitted.
    runDetached(
        _registrationFlow->verifyCode(_loginController->text(), _verifyCodeController->text()));
}
