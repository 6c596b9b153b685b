#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include "auth_flow_fixture.h"
#include "core/login_flow.h"
#include "json_literal.h"
#include "services/api_result.h"
#include "services/api_service.h"

namespace {

// The refusal that moves the dialog on to the code step. The flow takes it letter for letter, as
// credentialsOutcomes() shows with near misses.
const QByteArray secondFactorDemand = jsonLiteral("{'error':'ТРЕБУЕТСЯ КОД 2FA'}");
const QString storeUnavailable = QStringLiteral("ХРАНИЛИЩЕ КЛЮЧЕЙ НЕДОСТУПНО");

using Welcome = LoginCompletion::Welcome;
using Departure = AuthFlowFixture::Departure;

} // namespace

class TestLoginFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthFlowFixture> f;
    LoginFlow *flow = nullptr;
    std::unique_ptr<QSignalSpy> codeDemands;

    // The bodies in the order the service received them. A body that is not a JSON object becomes
    // an empty object and then fails the comparison.
    QList<QJsonObject> loginBodies() const {
        QList<QJsonObject> bodies;
        for (const RecordedRequest &request : f->service->requestsTo("/login"))
            bodies << QJsonDocument::fromJson(request.body).object();
        return bodies;
    }

    // The code step, reached through the service's demand for the one-time code.
    void reachCodeStep() {
        f->service->script("/login", ScriptedReply::json(401, secondFactorDemand));
        QCoro::waitFor(flow->submitCredentials("neo", "key"));
        QCOMPARE(codeDemands->size(), 1);
    }

    // A refusal that the flow makes before asking the service.
    QCoro::Task<> refuseAtOnce() { return flow->submitCredentials("", ""); }

    // A successful log-in with `profile`, on the credentials step or after the code.
    void logIn(const QByteArray &profile, bool afterTheCode) {
        // Comes before the success is scripted, because reachCodeStep() scripts the demand itself
        // and would otherwise replace it. This way the service sees two requests, without the code
        // one.
        if (afterTheCode)
            reachCodeStep();
        f->service->script("/login", ScriptedReply::json(200, profile));
        if (afterTheCode)
            QCoro::waitFor(flow->submitCode("neo", "key", "123456"));
        else
            QCoro::waitFor(flow->submitCredentials("neo", "key"));
    }

private slots:
    void init() {
        f = std::make_unique<AuthFlowFixture>();
        flow = f->flow<LoginFlow>();
        codeDemands = std::make_unique<QSignalSpy>(flow, &LoginFlow::codeDemanded);
    }
    void cleanup() {
        codeDemands.reset();
        f.reset();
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
        f->service->script("/login", ScriptedReply::json(401, secondFactorDemand));
        QCoro::waitFor(flow->submitCredentials(identifier, key));
        QCOMPARE(codeDemands->size(), 1);
        f->service->script("/login", ScriptedReply::json(401, jsonLiteral("{'error':'X'}")));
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

    // Identifier and key are checked as typed: blanks count as given.
    void credentialsMustBeGiven_data() {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("sent");
        QTest::newRow("both") << "neo"
                              << "key" << true;
        QTest::newRow("no identifier") << ""
                                       << "key" << false;
        QTest::newRow("no key") << "neo"
                                << "" << false;
        QTest::newRow("neither") << ""
                                 << "" << false;
        QTest::newRow("blank identifier") << " "
                                          << "key" << true;
        QTest::newRow("blank key") << "neo"
                                   << " " << true;
    }
    void credentialsMustBeGiven() {
        QFETCH(QString, identifier);
        QFETCH(QString, key);
        QFETCH(bool, sent);
        f->service->script("/login", ScriptedReply::json(401, jsonLiteral("{'error':'x'}")));
        QSignalSpy updates(flow, &AuthFlow::stateChanged);
        QCoro::waitFor(flow->submitCredentials(identifier, key));
        QTest::qWait(50); // the flow has ended: a stray request or update would show within this
        QCOMPARE(f->service->requestsTo("/login").size(), sent ? 1 : 0);
        QCOMPARE(flow->errorMessage(),
                 std::optional<QString>(sent ? "X" : "КЛЮЧИ ДОСТУПА НЕ ВВЕДЕНЫ"));
        // Refused before asking: the busy state was never entered.
        QCOMPARE(updates.size(), sent ? 2 : 1);
        QVERIFY(!flow->isLoading());
        QCOMPARE(codeDemands->size(), 0);
    }

    // Only the exact demand leads to the code step, without an error; every other refusal stays
    // on the credentials step and is shown in capitals.
    void credentialsOutcomes_data() {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<bool>("codeDemanded");
        QTest::addColumn<QString>("error"); // "": none
        QTest::newRow("demand") << ScriptedReply::json(401, secondFactorDemand) << true << "";
        QTest::newRow("demand in other letters")
            << ScriptedReply::json(401, jsonLiteral("{'error':'требуется код 2FA'}")) << false
            << "ТРЕБУЕТСЯ КОД 2FA";
        QTest::newRow("demand with a blank")
            << ScriptedReply::json(401, jsonLiteral("{'error':'ТРЕБУЕТСЯ КОД 2FA '}")) << false
            << "ТРЕБУЕТСЯ КОД 2FA ";
        QTest::newRow("number") << ScriptedReply::json(403, jsonLiteral("{'error':42}")) << false
                                << "42";
        QTest::newRow("no error text")
            << ScriptedReply::json(401, "{}") << false << "ОШИБКА СЕРВЕРА";
        QTest::newRow("data not a map")
            << ScriptedReply::json(200, "[1]") << false << "КРИТИЧЕСКАЯ ОШИБКА СЕТИ";
    }
    void credentialsOutcomes() {
        QFETCH(ScriptedReply, reply);
        QFETCH(bool, codeDemanded);
        QFETCH(QString, error);
        f->service->script("/login", reply);
        QVERIFY(f->busyWhileAsking(
            *flow, [this] { return refuseAtOnce(); },
            [this] { return flow->submitCredentials("neo", "key"); }));
        QVERIFY(!flow->isLoading());
        QCOMPARE(codeDemands->size(), codeDemanded ? 1 : 0);
        QCOMPARE(flow->errorMessage(), error.isEmpty() ? std::nullopt : std::optional(error));
        QVERIFY(f->completions.isEmpty());
        QVERIFY(!f->storedToken());
    }

    void shortCodeDoesNothing_data() {
        QTest::addColumn<QString>("code");
        QTest::newRow("empty") << "";
        QTest::newRow("five digits") << "12345";
    }
    void shortCodeDoesNothing() {
        QFETCH(QString, code);
        reachCodeStep();
        QSignalSpy updates(flow, &AuthFlow::stateChanged);
        QCoro::waitFor(flow->submitCode("neo", "key", code));
        QTest::qWait(50); // the flow has ended: a stray request or update would show within this
        QCOMPARE(updates.size(), 0);
        QCOMPARE(f->service->requestsTo("/login").size(), 1);
    }

    void codeOutcomes_data() {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("error");
        QTest::newRow("refused") << ScriptedReply::json(401,
                                                        jsonLiteral("{'error':'неверный код'}"))
                                 << "НЕВЕРНЫЙ КОД";
        QTest::newRow("data not a map") << ScriptedReply::json(200, "\"ok\"") << "ПОТЕРЯ СВЯЗИ";
        // Only the key's answer can demand the code; with the code it is a refusal like any.
        QTest::newRow("demand again")
            << ScriptedReply::json(401, secondFactorDemand) << "ТРЕБУЕТСЯ КОД 2FA";
    }
    void codeOutcomes() {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, error);
        reachCodeStep();
        f->service->script("/login", reply);
        QVERIFY(f->busyWhileAsking(
            *flow, [this] { return refuseAtOnce(); },
            [this] { return flow->submitCode("neo", "key", "123456"); }));
        QVERIFY(!flow->isLoading());
        QCOMPARE(codeDemands->size(), 1);
        QCOMPARE(flow->errorMessage(), std::optional(error));
        QVERIFY(f->completions.isEmpty());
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
        QTRY_COMPARE(f->completions.size(), 1);
        QCOMPARE(f->completions[0].welcome, Welcome::none);
        QCOMPARE(f->completions[0].console.username, QString("neo"));
        QCOMPARE(f->completions[0].console.level, console[0]);
        QCOMPARE(f->completions[0].console.firstName, console[1]);
        QCOMPARE(f->completions[0].console.lastName, console[2]);
        QCOMPARE(f->storedToken(), token.isEmpty() ? std::nullopt : std::optional(token));
        QVERIFY(!flow->isLoading());
        QCOMPARE(flow->errorMessage(), std::nullopt);
        QCOMPARE(f->completion->errorMessage(), std::nullopt);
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
        QTest::qWait(50); // the flow has ended: a stray request or update would show within this
        QVERIFY(f->completions.isEmpty());
        QCOMPARE(f->completion->errorMessage(),
                 error.isEmpty() ? std::nullopt : std::optional(error));
        QCOMPARE(flow->errorMessage(), std::nullopt);
        QCOMPARE(f->storedToken(), token.isEmpty() ? std::nullopt : std::optional(token));
        QVERIFY(!flow->isLoading());
        QVERIFY(!f->completion->hasUnstoredLogin());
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
        f->store->failWrites = true;
        logIn(jsonLiteral("{'username':'neo','token':'T-kept'}"), afterTheCode);
        const qsizetype logIns = f->service->requestsTo("/login").size();
        QCOMPARE(f->completion->errorMessage(), std::optional(storeUnavailable));
        QVERIFY(f->completion->hasUnstoredLogin());
        QVERIFY(!f->completion->isLoading());
        QVERIFY(!flow->isLoading());
        QVERIFY(f->completions.isEmpty());
        QVERIFY(!f->storedToken());

        if (retry) {
            QSignalSpy written(f->completion, &AuthFlow::errorMessageWritten);
            QCoro::waitFor(f->completion->retryTokenStore()); // the store still refuses
            // The retry cleared the error line while it ran, then said it again.
            QCOMPARE(written.size(), 2);
            QCOMPARE(f->completion->errorMessage(), std::optional(storeUnavailable));
            QVERIFY(!f->completion->isLoading());
            QVERIFY(f->completions.isEmpty());
            f->store->failWrites = false;
            QCoro::waitFor(f->completion->retryTokenStore());
            QCOMPARE(f->storedToken(), std::optional<QString>("T-kept"));
        } else {
            f->completion->continueWithoutStoring();
            QVERIFY(!f->storedToken());
        }
        QCOMPARE(f->completions.size(), 1);
        QCOMPARE(f->completions[0].console.username, QString("neo"));
        // The console's session holds the token the dialog held, stored or not: the contract's
        // acceptance sends it.
        QCOMPARE(f->completions[0].console.sessionToken, QString("T-kept"));
        QCOMPARE(f->completions[0].welcome, Welcome::none);
        QCOMPARE(f->service->requestsTo("/login").size(), logIns);
    }

    // Going over to registration leaves the refused log-in behind: nothing is left to retry or
    // to go on with.
    void droppedUnstoredLoginLeavesNothingToDo() {
        f->store->failWrites = true;
        logIn(jsonLiteral("{'username':'neo','token':'T'}"), false);
        QVERIFY(f->completion->hasUnstoredLogin());
        f->completion->dropUnstoredLogin();
        QVERIFY(!f->completion->hasUnstoredLogin());
        f->store->failWrites = false;
        QCoro::waitFor(f->completion->retryTokenStore());
        f->completion->continueWithoutStoring();
        QVERIFY(f->completions.isEmpty());
        QVERIFY(!f->storedToken());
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
        f->service->script("/login", reply);
        QSignalSpy updates(flow, &AuthFlow::stateChanged);
        QSignalSpy completionUpdates(f->completion, &AuthFlow::stateChanged);
        auto outcome = flow->submitCredentials("neo", "key");
        QCOMPARE(updates.size(), 1);
        f->depart(departure);
        QCoro::waitFor(std::move(outcome));
        if (!token.isEmpty())
            QTRY_COMPARE(f->storedToken(), std::optional(token));
        QTest::qWait(50); // the flow has ended: a stray request or update would show within this
        QVERIFY(f->completions.isEmpty());
        QCOMPARE(codeDemands->size(), 0);
        if (departure == Departure::dialogClosed) {
            QCOMPARE(updates.size(), 1);
            QCOMPARE(completionUpdates.size(), 0);
            QVERIFY(flow->isLoading());
            QCOMPARE(flow->errorMessage(), std::nullopt);
        }
        if (token.isEmpty())
            QVERIFY(!f->storedToken());
    }

    // The token stored after the dialog closed opens no console and leaves no way on.
    void storeRetryAfterTheDialogClosedAnnouncesNothing() {
        f->store->failWrites = true;
        logIn(jsonLiteral("{'username':'neo','token':'T'}"), false);
        QVERIFY(f->completion->hasUnstoredLogin());
        f->store->failWrites = false;
        f->dialogOpen = false;
        f->completion->continueWithoutStoring();
        QVERIFY(f->completions.isEmpty());
        QCoro::waitFor(f->completion->retryTokenStore());
        QCOMPARE(f->storedToken(), std::optional<QString>("T"));
        QVERIFY(f->completions.isEmpty());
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
        QCOMPARE(::failureText(ApiResult::failure(error), "ОТКАЗ"), shown);
    }
};

// Creates a QCoreApplication: the event loop for requests and coroutines is there, but no display
// is needed. The moc file follows because the test class is defined in this source file.
QTEST_GUILESS_MAIN(TestLoginFlow)
#include "tst_login_flow.moc"
