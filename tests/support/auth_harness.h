#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <memory>

#include "app/drovik_app.h"
#include "auth/auth_modal.h"
#include "auth/welcome_screen.h"
#include "console/dashboard_screen.h"
#include "kit/bracket_container.h"
#include "kit/busy_indicator.h"
#include "kit/hacker_button.h"
#include "kit/hacker_input.h"
#include "kit/text_link.h"
#include "test_services.h"

// A window on the welcome screen, a scripted service and an in-memory token store, and the
// means to drive the authentication dialog as an operator would. What pauses in the window takes
// its time from the clock given, else from real time.
struct AuthHarness {
    std::unique_ptr<FakeService> service = std::make_unique<FakeService>();
    TestServices services;
    MemoryStore *store = services.store;
    std::unique_ptr<DrovikApp> app;
    QPointer<WelcomeScreen> welcome;
    QPointer<AuthModal> dialog;

    AuthHarness()
        : services(*service) {
        _showWelcome();
    }
    explicit AuthHarness(Clock &clock)
        : services(*service, clock) {
        _showWelcome();
    }

    // Presses the welcome screen's button; the new dialog, or null.
    AuthModal *open() {
        if (!welcome)
            return nullptr;
        QTest::mouseClick(welcome->connectButton(), Qt::LeftButton);
        // The cast gives null if no dialog came up or it is of another type; a dialog remembered
        // from an earlier call is replaced either way.
        dialog = qobject_cast<AuthModal *>(app->modalDialog());
        return dialog;
    }

    HackerInput *field(const char *name) const {
        return dialog ? dialog->findChild<HackerInput *>(QLatin1String(name)) : nullptr;
    }
    QLineEdit *edit(const char *name) const {
        HackerInput *input = field(name);
        return input ? input->lineEdit() : nullptr;
    }
    // Key events go through the line edit as real typing does, so input filters run, which
    // setText() would bypass.
    void type(const char *name, const QString &text) const {
        if (QLineEdit *line = edit(name))
            QTest::keyClicks(line, text);
    }

    template <typename T> T *visibleChild() const {
        if (!dialog)
            return nullptr;
        for (T *child : dialog->findChildren<T *>())
            if (child->isVisibleTo(dialog))
                return child;
        return nullptr;
    }
    // The step's button while it shows (not while a progress indicator stands in its place).
    HackerButton *stepButton() const { return visibleChild<HackerButton>(); }
    BusyIndicator *busyIndicator() const { return visibleChild<BusyIndicator>(); }
    void pressStepButton() const {
        if (HackerButton *button = stepButton())
            QTest::mouseClick(button, Qt::LeftButton);
    }
    TextLink *link(const char *name) const {
        return dialog ? dialog->findChild<TextLink *>(QLatin1String(name)) : nullptr;
    }
    void clickLink(const char *name) const {
        if (TextLink *target = link(name))
            QTest::mouseClick(target, Qt::LeftButton);
    }
    // The label of that name in the step shown (each step has its own).
    QLabel *shownLabel(const char *name) const {
        if (!dialog)
            return nullptr;
        for (QLabel *label : dialog->findChildren<QLabel *>(QLatin1String(name)))
            if (label->parentWidget()->isVisibleTo(dialog))
                return label;
        return nullptr;
    }
    // The error line as shown, or "" while it is hidden.
    QString errorLine() const {
        QLabel *line = shownLabel("errorLine");
        return line && line->isVisibleTo(dialog) ? line->text() : QString();
    }
    BracketContainer *frame() const {
        return dialog ? dialog->findChild<BracketContainer *>() : nullptr;
    }
    QLabel *heading() const { return shownLabel("heading"); }

    // Null while another screen is current, so it also tells whether the console has opened.
    DrovikDashboardScreen *console() const {
        return qobject_cast<DrovikDashboardScreen *>(app->currentScreen());
    }

    // A body that is not a JSON object gives an empty object, and a lookup in it finds no value.
    static QJsonObject bodyOf(const RecordedRequest &request) {
        return QJsonDocument::fromJson(request.body).object();
    }

    // No stored token gives nullopt, which keeps it distinct from a token stored as an empty
    // string.
    std::optional<QString> storedToken() const {
        return store->values.contains(SecureStorage::tokenKey)
                   ? std::optional(store->values.value(SecureStorage::tokenKey))
                   : std::nullopt;
    }

private:
    void _showWelcome() {
        welcome = new WelcomeScreen;
        app = std::make_unique<DrovikApp>(services, welcome);
        app->resize(1280, 720);
        app->show();
        app->activateWindow();
    }
};
