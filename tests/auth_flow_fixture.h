#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/auth_modal_state.h"
#include "test_services.h"

// The dialog's shared state as its flows see it, without a dialog: a scripted service, an
// in-memory token store, a flag that stands for the dialog being open, and a record of every
// completed log-in. Build one per test and keep it in place (the state asks it for the flag).
struct AuthFlowFixture {
    struct Completion {
        ConsoleProfile console;
        AuthModalState::Welcome welcome;
    };

    // How a request's answer comes too late for the dialog.
    enum class Departure { dialogClosed, flowGone };

    std::unique_ptr<FakeService> service = std::make_unique<FakeService>();
    TestServices services{*service};
    MemoryStore *store = services.store;
    bool dialogOpen = true;
    std::unique_ptr<AuthModalState> state;
    QList<Completion> completions;

    explicit AuthFlowFixture(AuthStep firstStep)
        : state(std::make_unique<AuthModalState>(firstStep, [this] { return dialogOpen; })) {
        QObject::connect(state.get(), &AuthModalState::loginCompleted, state.get(),
                         [this](const ConsoleProfile &console, AuthModalState::Welcome welcome) {
                             completions << Completion{console, welcome};
                         });
    }
    AuthFlowFixture(const AuthFlowFixture &) = delete;
    AuthFlowFixture &operator=(const AuthFlowFixture &) = delete;

    void depart(Departure departure) {
        if (departure == Departure::dialogClosed)
            dialogOpen = false;
        else
            state.reset();
    }

    // Starts a request over an earlier error and waits for its answer. Whether the state was
    // busy, with its error line cleared, while the request ran.
    bool busyWhileAsking(const std::function<QCoro::Task<>()> &ask) {
        state->showError(QStringLiteral("an earlier error"));
        QCoro::Task<> request = ask();
        const bool busy = state->isLoading() && !state->errorMessage();
        QCoro::waitFor(std::move(request));
        return busy;
    }

    std::optional<QString> storedToken() const {
        return store->values.contains(SecureStorage::tokenKey)
                   ? std::optional(store->values.value(SecureStorage::tokenKey))
                   : std::nullopt;
    }
};

Q_DECLARE_METATYPE(AuthFlowFixture::Departure)
Q_DECLARE_METATYPE(AuthStep)
Q_DECLARE_METATYPE(ScriptedReply)
