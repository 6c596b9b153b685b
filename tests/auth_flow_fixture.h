#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/login_completion.h"
#include "test_services.h"

// The dialog's flows as the dialog wires them, without a dialog: a scripted service, an in-memory
// token store, a flag that stands for the dialog being open, the common end of a log-in that the
// flows hand their success to, and a record of every completed log-in. The flows and the common
// end belong to `dialog`, as they belong to the dialog. Build one per test and keep it in place
// (the flows ask it for the flag).
struct AuthFlowFixture {
    using Welcome = LoginCompletion::Welcome;

    struct Completion {
        ConsoleProfile console;
        Welcome welcome;
    };

    // How a request's answer comes too late for the dialog.
    enum class Departure { dialogClosed, flowGone };

    std::unique_ptr<FakeService> service = std::make_unique<FakeService>();
    TestServices services{*service};
    MemoryStore *store = services.store;
    bool dialogOpen = true;
    std::unique_ptr<QObject> dialog = std::make_unique<QObject>();
    QPointer<LoginCompletion> completion = new LoginCompletion(services, isOpen(), dialog.get());
    QList<Completion> completions;

    AuthFlowFixture() {
        QObject::connect(completion, &LoginCompletion::loginCompleted, dialog.get(),
                         [this](const ConsoleProfile &console, Welcome welcome) {
                             completions << Completion{console, welcome};
                         });
    }
    AuthFlowFixture(const AuthFlowFixture &) = delete;
    AuthFlowFixture &operator=(const AuthFlowFixture &) = delete;

    std::function<bool()> isOpen() {
        return [this] { return dialogOpen; };
    }
    // A flow of the dialog, handing its success to the common end.
    template <typename Flow> Flow *flow() {
        return new Flow(services, completion, isOpen(), dialog.get());
    }

    void depart(Departure departure) {
        if (departure == Departure::dialogClosed)
            dialogOpen = false;
        else
            dialog.reset();
    }

    // Starts a request over an error that `refuse` leaves, and waits for the request's answer.
    // Whether the flow was busy, with its error cleared, while the request ran.
    static bool busyWhileAsking(const AuthFlow &flow, const std::function<QCoro::Task<>()> &refuse,
                                const std::function<QCoro::Task<>()> &ask) {
        QCoro::waitFor(refuse());
        if (!flow.errorMessage() || flow.isLoading())
            return false;
        QCoro::Task<> request = ask();
        const bool busy = flow.isLoading() && !flow.errorMessage();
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
Q_DECLARE_METATYPE(ScriptedReply)
