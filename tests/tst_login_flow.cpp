#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include "core/auth_modal_state.h"
#include "core/login_flow.h"
#include "fake_service.h"
#include "json_literal.h"
#include "memory_store.h"
#include "services/api_result.h"
#include "services/api_service.h"

Q_DECLARE_METATYPE(ScriptedReply)
Q_DECLARE_METATYPE(AuthStep)

namespace {

const QByteArray secondFactorDemand = jsonLiteral("{'error':'ТРЕБУЕТСЯ КОД 2FA'}");
const QString storeUnavailable = QStringLiteral("ХРАНИЛИЩЕ КЛЮЧЕЙ НЕДОСТУПНО");

using Welcome = AuthModalState::Welcome;

struct Completion {
    ConsoleProfile console;
    Welcome welcome;
};

// How a request's answer comes too late for the dialog.
enum class Departure { dialogClosed, flowGone };

} // namespace

Q_DECLARE_METATYPE(Departure)

class TestLoginFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeService> service;
    MemoryStore *store = nullptr;
    bool dialogOpen = true;
    std::unique_ptr<AuthModalState> state;
    LoginFlow *flow = nullptr;
    QList<Completion> completions;

    QList<QJsonObject> loginBodies() const {
        QList<QJsonObject> bodies;
        for (const RecordedRequest &request : service->requestsTo("/login"))
            bodies << QJsonDocument::fromJson(request.body).object();
        return bodies;
    }
    std::optional<QString> storedToken() const {
        return store->values.contains(SecureStorage::tokenKey)
                   ? std::optional(store->values.value(SecureStorage::tokenKey))
                   : std::nullopt;
    }

    // The code step, reached through the service's demand for the one-time code.
    void reachCodeStep() {
        service->script("/login", ScriptedReply::json(401, secondFactorDemand));
        QCoro::waitFor(flow->submitCredentials("neo", "key"));
        QCOMPARE(state->currentStep(), AuthStep::login2FA);
    }

    // A successful log-in with `profile`, on the credentials step or after the code.
    void logIn(const QByteArray &profile, bool afterTheCode) {
        if (afterTheCode)
            reachCodeStep();
        service->script("/login", ScriptedReply::json(200, profile));
        if (afterTheCode)
            QCoro::waitFor(flow->submitCode("neo", "key", "123456"));
        else
            QCoro::waitFor(flow->submitCredentials("neo", "key"));
    }

private slots:
    void init() {
        service = startFakeService();
        store = installMemoryStore();
        dialogOpen = true;
        state =
            std::make_unique<AuthModalState>(AuthStep::loginCreds, [this] { return dialogOpen; });
        flow = new LoginFlow(state.get());
        completions.clear();
        connect(state.get(), &AuthModalState::loginCompleted, this,
                [this](const ConsoleProfile &console, Welcome welcome) {
                    completions << Completion{console, welcome};
                });
    }
    void cleanup() {
        state.reset();
        service.reset();
    }

    // The identifier without its blanks and in small letters, the key exactly as typed, the code
    // without blanks; the credentials step sends no code.
    void sendsWhatTheServiceExpects_data() {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("sentIdentifier");
        QTest::newRow("blanks and capitals") << "  NeO\t"
                                             << "Pa ss "
                                             << "neo";
        QTest::newRow("blanks only") << "   "
                                     << " key"
                                     << "";
        QTest::newRow("Cyrillic capitals") << "НЕО"
                                           << "КЛЮЧ"
                                           << "нео";
    }
    void sendsWhatTheServiceExpects() {
        QFETCH(QString, identifier);
        QFETCH(QString, key);
        QFETCH(QString, sentIdentifier);
        service->script("/login", ScriptedReply::json(401, secondFactorDemand));
        QCoro::waitFor(flow->submitCredentials(identifier, key));
        QCOMPARE(state->currentStep(), AuthStep::login2FA);
        service->script("/login", ScriptedReply::json(401, jsonLiteral("{'error':'X'}")));
        QCoro::waitFor(flow->submitCode(identifier, key, "123456 "));

        const QList<QJsonObject> bodies = loginBodies();
        QCOMPARE(bodies.size(), 2);
        QCOMPARE(bodies[0], QJsonObject({{"login", sentIdentifier},
                                         {"password", key},
                                         {"totp_code", QJsonValue::Null}}));
        QCOMPARE(
            bodies[1],
            QJsonObject({{"login", sentIdentifier}, {"password", key}, {"totp_code", "123456"}}));
    }

    void missingCredentialsSendNothing_data() {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("key");
        QTest::newRow("no identifier") << ""
                                       << "key";
        QTest::newRow("no key") << "neo"
                                << "";
        QTest::newRow("neither") << ""
                                 << "";
    }
    void missingCredentialsSendNothing() {
        QFETCH(QString, identifier);
        QFETCH(QString, key);
        QSignalSpy updates(state.get(), &AuthModalState::stateChanged);
        QCoro::waitFor(flow->submitCredentials(identifier, key));
        QCOMPARE(state->errorMessage(), std::optional<QString>("КЛЮЧИ ДОСТУПА НЕ ВВЕДЕНЫ"));
        QCOMPARE(updates.size(), 1);
        QVERIFY(!state->isLoading());
        QCOMPARE(state->currentStep(), AuthStep::loginCreds);
        QTest::qWait(50);
        QVERIFY(service->requests().isEmpty());
    }

    // Only the exact demand leads to the code step, without an error; every other refusal stays
    // on the credentials step and is shown in capitals.
    void credentialsOutcomes_data() {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<AuthStep>("step");
        QTest::addColumn<QString>("error"); // "": none
        QTest::newRow("demand") << ScriptedReply::json(401, secondFactorDemand)
                                << AuthStep::login2FA << "";
        QTest::newRow("demand in other letters")
            << ScriptedReply::json(401, jsonLiteral("{'error':'требуется код 2FA'}"))
            << AuthStep::loginCreds << "ТРЕБУЕТСЯ КОД 2FA";
        QTest::newRow("demand with a blank")
            << ScriptedReply::json(401, jsonLiteral("{'error':'ТРЕБУЕТСЯ КОД 2FA '}"))
            << AuthStep::loginCreds << "ТРЕБУЕТСЯ КОД 2FA ";
        QTest::newRow("number") << ScriptedReply::json(403, jsonLiteral("{'error':42}"))
                                << AuthStep::loginCreds << "42";
        QTest::newRow("no error text")
            << ScriptedReply::json(401, "{}") << AuthStep::loginCreds << "ОШИБКА СЕРВЕРА";
        QTest::newRow("data not a map")
            << ScriptedReply::json(200, "[1]") << AuthStep::loginCreds << "КРИТИЧЕСКАЯ ОШИБКА СЕТИ";
    }
    void credentialsOutcomes() {
        QFETCH(ScriptedReply, reply);
        QFETCH(AuthStep, step);
        QFETCH(QString, error);
        state->showError("an earlier error");
        service->script("/login", reply);
        auto outcome = flow->submitCredentials("neo", "key");
        QVERIFY(state->isLoading());
        QCOMPARE(state->errorMessage(), std::nullopt);
        QCoro::waitFor(std::move(outcome));
        QVERIFY(!state->isLoading());
        QCOMPARE(state->currentStep(), step);
        QCOMPARE(state->errorMessage(), error.isEmpty() ? std::nullopt : std::optional(error));
        QVERIFY(completions.isEmpty());
        QVERIFY(!storedToken());
    }

    void shortCodeDoesNothing_data() {
        QTest::addColumn<QString>("code");
        QTest::newRow("empty") << "";
        QTest::newRow("five digits") << "12345";
    }
    void shortCodeDoesNothing() {
        QFETCH(QString, code);
        reachCodeStep();
        QSignalSpy updates(state.get(), &AuthModalState::stateChanged);
        QCoro::waitFor(flow->submitCode("neo", "key", code));
        QTest::qWait(50);
        QCOMPARE(updates.size(), 0);
        QCOMPARE(service->requestsTo("/login").size(), 1);
    }

    void codeOutcomes_data() {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("error");
        QTest::newRow("refused") << ScriptedReply::json(401,
                                                        jsonLiteral("{'error':'неверный код'}"))
                                 << "НЕВЕРНЫЙ КОД";
        QTest::newRow("data not a map") << ScriptedReply::json(200, "\"ok\"") << "ПОТЕРЯ СВЯЗИ";
    }
    void codeOutcomes() {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, error);
        reachCodeStep();
        service->script("/login", reply);
        QCoro::waitFor(flow->submitCode("neo", "key", "123456"));
        QVERIFY(!state->isLoading());
        QCOMPARE(state->currentStep(), AuthStep::login2FA);
        QCOMPARE(state->errorMessage(), std::optional(error));
        QVERIFY(completions.isEmpty());
    }

    void successCompletesTheLogin_data() {
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<bool>("afterTheCode");
        QTest::addColumn<QStringList>("console"); // level, first name, last name
        QTest::addColumn<QString>("token");       // "": nothing stored
        QTest::newRow("full") << jsonLiteral("{'username':'neo','level':3,'first_name':'Томас',"
                                             "'last_name':'anderson','token':'T-1'}")
                              << false << QStringList{"3", "ТОМАС", "ANDERSON"} << "T-1";
        QTest::newRow("bare, after the code")
            << jsonLiteral("{'username':'neo','token':'T-2'}") << true
            << QStringList{"0", "UNKNOWN", "AGENT"} << "T-2";
        QTest::newRow("no token") << jsonLiteral("{'username':'neo','first_name':'a'}") << false
                                  << QStringList{"0", "A", "AGENT"} << "";
        QTest::newRow("null token") << jsonLiteral("{'username':'neo','token':null}") << true
                                    << QStringList{"0", "UNKNOWN", "AGENT"} << "";
    }
    void successCompletesTheLogin() {
        QFETCH(QByteArray, profile);
        QFETCH(bool, afterTheCode);
        QFETCH(QStringList, console);
        QFETCH(QString, token);
        logIn(profile, afterTheCode);
        QTRY_COMPARE(completions.size(), 1);
        QCOMPARE(completions[0].welcome, Welcome::none);
        QCOMPARE(completions[0].console.username, QString("neo"));
        QCOMPARE(completions[0].console.level, console[0]);
        QCOMPARE(completions[0].console.firstName, console[1]);
        QCOMPARE(completions[0].console.lastName, console[2]);
        QCOMPARE(storedToken(), token.isEmpty() ? std::nullopt : std::optional(token));
        QVERIFY(!state->isLoading());
        QCOMPARE(state->errorMessage(), std::nullopt);
    }

    // A token that is not text ends the log-in silently; a profile without an identifier stores
    // its token but cannot open the console, and says so.
    void profileThatOpensNoConsole_data() {
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("token");
        QTest::newRow("token not text") << jsonLiteral("{'username':'neo','token':5}") << ""
                                        << "";
        QTest::newRow("no username")
            << jsonLiteral("{'first_name':'a','token':'T'}") << "ПРОФИЛЬ ОПЕРАТОРА НЕПОЛОН"
            << "T";
    }
    void profileThatOpensNoConsole() {
        QFETCH(QByteArray, profile);
        QFETCH(QString, error);
        QFETCH(QString, token);
        logIn(profile, false);
        QTest::qWait(50);
        QVERIFY(completions.isEmpty());
        QCOMPARE(state->errorMessage(), error.isEmpty() ? std::nullopt : std::optional(error));
        QCOMPARE(storedToken(), token.isEmpty() ? std::nullopt : std::optional(token));
        QVERIFY(!state->isLoading());
        QVERIFY(!state->hasUnstoredLogin());
        QCOMPARE(state->currentStep(), AuthStep::loginCreds);
    }

    // The store refusing the token keeps the profile: the store may be tried again (the service
    // is not asked a second time), or the console opened for this run without a stored token.
    void refusedStoreOffersAWayOn_data() {
        QTest::addColumn<bool>("afterTheCode");
        QTest::addColumn<bool>("retry"); // otherwise: on without storing
        QTest::newRow("key, retry") << false << true;
        QTest::newRow("key, on without storing") << false << false;
        QTest::newRow("code, retry") << true << true;
        QTest::newRow("code, on without storing") << true << false;
    }
    void refusedStoreOffersAWayOn() {
        QFETCH(bool, afterTheCode);
        QFETCH(bool, retry);
        store->failWrites = true;
        logIn(jsonLiteral("{'username':'neo','token':'T-kept'}"), afterTheCode);
        const AuthStep step = afterTheCode ? AuthStep::login2FA : AuthStep::loginCreds;
        const qsizetype logIns = service->requestsTo("/login").size();
        QCOMPARE(state->errorMessage(), std::optional(storeUnavailable));
        QVERIFY(state->hasUnstoredLogin());
        QVERIFY(!state->isLoading());
        QCOMPARE(state->currentStep(), step);
        QVERIFY(completions.isEmpty());
        QVERIFY(!storedToken());

        if (retry) {
            QCoro::waitFor(state->retryTokenStore()); // the store still refuses
            QCOMPARE(state->errorMessage(), std::optional(storeUnavailable));
            QVERIFY(!state->isLoading());
            QVERIFY(completions.isEmpty());
            store->failWrites = false;
            QCoro::waitFor(state->retryTokenStore());
            QCOMPARE(storedToken(), std::optional<QString>("T-kept"));
        } else {
            state->continueWithoutStoring();
            QVERIFY(!storedToken());
        }
        QCOMPARE(completions.size(), 1);
        QCOMPARE(completions[0].console.username, QString("neo"));
        QCOMPARE(completions[0].welcome, Welcome::none);
        QCOMPARE(service->requestsTo("/login").size(), logIns);
    }

    // Going over to registration leaves the refused log-in behind: nothing is left to retry or
    // to go on with.
    void toggleDropsTheUnstoredLogin() {
        store->failWrites = true;
        logIn(jsonLiteral("{'username':'neo','token':'T'}"), false);
        QVERIFY(state->hasUnstoredLogin());
        state->toggleMode();
        QCOMPARE(state->currentStep(), AuthStep::registerInfo);
        state->toggleMode();
        QCOMPARE(state->currentStep(), AuthStep::loginCreds);
        QVERIFY(!state->hasUnstoredLogin());
        QCOMPARE(state->errorMessage(), std::nullopt);
        store->failWrites = false;
        QCoro::waitFor(state->retryTokenStore());
        state->continueWithoutStoring();
        QVERIFY(completions.isEmpty());
        QVERIFY(!storedToken());
    }

    // The answer applies to the step shown when it arrives, not to the one it was asked from.
    void answerAppliesToTheStepShownByThen() {
        service->script("/login", ScriptedReply::json(401, secondFactorDemand, 200));
        auto outcome = flow->submitCredentials("neo", "key");
        state->toggleMode();
        QCOMPARE(state->currentStep(), AuthStep::registerInfo);
        QVERIFY(state->isLoading());
        QCoro::waitFor(std::move(outcome));
        QCOMPARE(state->currentStep(), AuthStep::login2FA);
        QVERIFY(!state->isLoading());
    }

    // An answer that arrives after the dialog closed, or after the flow went with it, changes no
    // state and announces nothing; a successful log-in still stores its token.
    void lateAnswerOnlyStoresTheToken_data() {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<Departure>("departure");
        QTest::addColumn<QString>("token"); // "": nothing stored
        const ScriptedReply success =
            ScriptedReply::json(200, jsonLiteral("{'username':'neo','token':'late'}"), 200);
        const ScriptedReply demand = ScriptedReply::json(401, secondFactorDemand, 200);
        const ScriptedReply unusable = ScriptedReply::json(200, "[1]", 200);
        QTest::newRow("success, closed") << success << Departure::dialogClosed << "late";
        QTest::newRow("success, gone") << success << Departure::flowGone << "late";
        QTest::newRow("demand, closed") << demand << Departure::dialogClosed << "";
        QTest::newRow("demand, gone") << demand << Departure::flowGone << "";
        QTest::newRow("unusable, closed") << unusable << Departure::dialogClosed << "";
    }
    void lateAnswerOnlyStoresTheToken() {
        QFETCH(ScriptedReply, reply);
        QFETCH(Departure, departure);
        QFETCH(QString, token);
        service->script("/login", reply);
        QSignalSpy updates(state.get(), &AuthModalState::stateChanged);
        auto outcome = flow->submitCredentials("neo", "key");
        QCOMPARE(updates.size(), 1);
        if (departure == Departure::dialogClosed)
            dialogOpen = false;
        else
            state.reset();
        QCoro::waitFor(std::move(outcome));
        if (!token.isEmpty())
            QTRY_COMPARE(storedToken(), std::optional(token));
        QTest::qWait(50);
        QVERIFY(completions.isEmpty());
        if (departure == Departure::dialogClosed) {
            QCOMPARE(updates.size(), 1);
            QVERIFY(state->isLoading());
            QCOMPARE(state->currentStep(), AuthStep::loginCreds);
            QCOMPARE(state->errorMessage(), std::nullopt);
        }
        if (token.isEmpty())
            QVERIFY(!storedToken());
    }

    // The token stored after the dialog closed opens no console and leaves no way on.
    void storeRetryAfterTheDialogClosedAnnouncesNothing() {
        store->failWrites = true;
        logIn(jsonLiteral("{'username':'neo','token':'T'}"), false);
        QVERIFY(state->hasUnstoredLogin());
        store->failWrites = false;
        dialogOpen = false;
        state->continueWithoutStoring();
        QVERIFY(completions.isEmpty());
        QCoro::waitFor(state->retryTokenStore());
        QCOMPARE(storedToken(), std::optional<QString>("T"));
        QVERIFY(completions.isEmpty());
    }

    // What the error line makes of a refusal: the error as text in capitals, with any token
    // hidden, and the step's own text when the refusal carries none.
    void failureText_data() {
        QTest::addColumn<QJsonValue>("error");
        QTest::addColumn<QString>("shown");
        QTest::newRow("text") << QJsonValue("доступ запрещён") << "ДОСТУП ЗАПРЕЩЁН";
        QTest::newRow("number") << QJsonValue(42) << "42";
        QTest::newRow("map with a token")
            << QJsonValue(QJsonObject{{"token", "secret"}}) << "{TOKEN: ***}";
        QTest::newRow("null") << QJsonValue() << "ОТКАЗ";
        QTest::newRow("undefined") << QJsonValue(QJsonValue::Undefined) << "ОТКАЗ";
    }
    void failureText() {
        QFETCH(QJsonValue, error);
        QFETCH(QString, shown);
        QCOMPARE(AuthModalState::failureText(ApiResult::failure(error), "ОТКАЗ"), shown);
    }
};

QTEST_GUILESS_MAIN(TestLoginFlow)
#include "tst_login_flow.moc"
