// The registration steps of the dialog.
#include "widgets/auth_modal.h"

#include <QVBoxLayout>

#include "theme.h"
#include "widgets/hacker_ui/hacker_input.h"

// Creates the slots and the focus order only while the view has no widget. The shared fields are
// placed on every call, so a view built earlier receives them again.
QWidget *AuthModal::_viewRegisterInfo() {
    StepView &view = _registerInfoView;
    if (!view.widget) {
        _beginView(view);
        view.identifierSlot = _addSlot(view);
        view.column->addSpacing(15);
        view.keySlot = _addSlot(view);
        view.focusOrder = {_loginController, _passwordController};
    }
    _placeSharedFields(view, Theme::cyan, QStringLiteral("> NEW_IDENTIFIER:"));
    return view.widget;
}
