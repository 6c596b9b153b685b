#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include "auth_flow_fixture.h"
#include "core/local_clock.h"
#include "core/registration_flow.h"
#include "json_literal.h"
#include "services/api_service.h"

namespace {

const QDate today(2026, 5, 14);
const QString enrolmentLink =
    QStringLiteral("otpauth://totp/Drovik%20OS:neo?secret=JBSWY3DPEHPK3PXP&issuer=Drovik%20OS");
const QString storeUnavailable = QStringLiteral("ХРАНИЛИЩЕ КЛЮЧЕЙ НЕДОСТУПНО");

using Welcome = LoginCompletion::Welcome;
using Departure = AuthFlowFixture::Departure;

// A form that passes every check.
RegistrationForm validForm() {
    // Cases start from this form and change what they test. Last name and telegram are left empty
    // on purpose: each accepted submit of it also shows that they are not required.
    return {.identifier = "neo",
            .securityKey = "key",
            .firstName = "Thomas",
            .lastName = "",
            .birthDate = "01.01.1990",
            .telegram = ""};
}

} // namespace

// Lets a whole form be a column of a data table. The macro specialises a Qt template and so has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(RegistrationForm)

class TestRegistrationFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthFlowFixture> f;
    RegistrationFlow *flow = nullptr;
    std::unique_ptr<QSignalSpy> registrations;

    void reachQrStep() {
        f->service->script(
            "/register",
            ScriptedReply::json(200,
                                QJsonDocument(QJsonObject{{"totp_uri", enrolmentLink}}).toJson()));
        QCoro::waitFor(flow->submitForm(validForm()));
        QCOMPARE(registrations->size(), 1);
    }

    // A refusal that the flow makes before asking the service: a form without its identifier.
    QCoro::Task<> refuseAtOnce() {
        RegistrationForm form = validForm();
        form.identifier.clear();
        return flow->submitForm(form);
    }

    // Returns after the flow has tried to store the token from the profile. A case that wants the
    // store to refuse must therefore set failWrites before calling it.
    void confirmCode(const QByteArray &profile) {
        reachQrStep();
        f->service->script("/register/verify", ScriptedReply::json(200, profile));
        QCoro::waitFor(flow->verifyCode("neo", "123456"));
    }

private slots:
    void init() {
        LocalClock::setTodaySource([] { return today; });
        f = std::make_unique<AuthFlowFixture>();
        flow = f->flow<RegistrationFlow>();
        registrations = std::make_unique<QSignalSpy>(flow, &RegistrationFlow::registered);
    }
    void cleanup() {
        registrations.reset();
        f.reset();
        LocalClock::setTodaySource({});
    }

    // The birth date is checked first: a refused one shows beside the date, leaves the error line
    // as it was and sends nothing; an accepted one clears the date's error.
    void birthDateDecidesFirst_data() {
        QTest::addColumn<QString>("birthDate");
        QTest::addColumn<QString>("dateError"); // "": accepted
        QTest::newRow("empty") << ""
                               << "ФОРМАТ: ДД.ММ.ГГГГ";
        QTest::newRow("short") << "15.05.201"
                               << "ФОРМАТ: ДД.ММ.ГГГГ";
        QTest::newRow("16 tomorrow") << "15.05.2010"
                                     << "ОТКАЗ: ВОЗРАСТ < 16";
        QTest::newRow("in the future") << "01.01.2030"
                                       << "ОТКАЗ: ВОЗРАСТ < 16";
        QTest::newRow("unreadable") << "ab.cd.efgh"
                                    << "ОШИБКА ДАННЫХ";
        QTest::newRow("16 today") << "14.05.2010"
                                  << "";
    }
    void birthDateDecidesFirst() {
        QFETCH(QString, birthDate);
        QFETCH(QString, dateError);
        f->service->script("/register", ScriptedReply::json(401, "{}"));
        // Every other field empty: an accepted date leads on to the missing fields.
        RegistrationForm form;
        form.birthDate = "an earlier refusal";
        QCoro::waitFor(flow->submitForm(form));
        QVERIFY(flow->dateError());
        QSignalSpy written(flow, &AuthFlow::errorMessageWritten);
        form.birthDate = birthDate;
        QCoro::waitFor(flow->submitForm(form));
        QTest::qWait(50); // the flow has ended: a stray request or update would show within this
        QVERIFY(f->service->requests().isEmpty());
        QVERIFY(!flow->isLoading());
        if (dateError.isEmpty()) {
            QCOMPARE(flow->dateError(), std::nullopt);
            QCOMPARE(flow->errorMessage(), std::optional<QString>("ЗАПОЛНИТЕ ВСЕ ПОЛЯ СИСТЕМЫ"));
        } else {
            QCOMPARE(flow->dateError(), std::optional(dateError));
            QCOMPARE(flow->errorMessage(), std::nullopt);
            // The error line is left as it was, whatever flow wrote it last.
            QCOMPARE(written.size(), 0);
        }
    }

    // Identifier, first name and key are required, exactly as typed; last name and handle may be
    // empty.
    void requiredFields_data() {
        QTest::addColumn<RegistrationForm>("form");
        QTest::addColumn<bool>("sent");
        RegistrationForm form = validForm();
        QTest::newRow("all required given") << form << true;
        form.identifier = "";
        QTest::newRow("no identifier") << form << false;
        form = validForm();
        form.firstName = "";
        QTest::newRow("no first name") << form << false;
        form = validForm();
        form.securityKey = "";
        QTest::newRow("no key") << form << false;
        form = validForm();
        form.identifier = " ";
        form.firstName = " ";
        QTest::newRow("blanks count as given") << form << true;
    }
    void requiredFields() {
        QFETCH(RegistrationForm, form);
        QFETCH(bool, sent);
        f->service->script("/register", ScriptedReply::json(409, jsonLiteral("{'error':'x'}")));
        QCoro::waitFor(flow->submitForm(form));
        QTest::qWait(50); // the flow has ended: a stray request or update would show within this
        QCOMPARE(f->service->requestsTo("/register").size(), sent ? 1 : 0);
        QCOMPARE(flow->errorMessage(),
                 std::optional<QString>(sent ? "X" : "ЗАПОЛНИТЕ ВСЕ ПОЛЯ СИСТЕМЫ"));
        QCOMPARE(flow->dateError(), std::nullopt);
    }

    // The keys in their order; the identifier trimmed and in small letters, the key and the date
    // as typed, names and handle trimmed.
    void sendsTheFormInOrder() {
        f->service->script("/register", ScriptedReply::json(401, "{}"));
        QCoro::waitFor(flow->submitForm({.identifier = "  NeO ",
                                         .securityKey = "k e y ",
                                         .firstName = " Томас ",
                                         .lastName = " Андерсон ",
                                         .birthDate = "12.03.1990",
                                         .telegram = "@neo_1 "}));
        QCOMPARE(f->service->requestsTo("/register").size(), 1);
        // Compared byte for byte, so the order of the keys counts as well as the values. A
        // QJsonObject would sort them and put birth_date first. Of the inputs, "  NeO " becomes
        // "neo" while "k e y " keeps its last space.
        QCOMPARE(f->service->requestsTo("/register").first().body,
                 jsonLiteral("{'login':'neo','password':'k e y ','first_name':'Томас','last_name':"
                             "'Андерсон','birth_date':'12.03.1990','telegram':'@neo_1'}"));
    }

    void registrationOutcomes_data() {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<bool>("registered");
        QTest::addColumn<QString>("error"); // "": none
        QTest::addColumn<QString>("totpUri");
        QTest::newRow("link")
            << ScriptedReply::json(200,
                                   QJsonDocument(QJsonObject{{"totp_uri", enrolmentLink}}).toJson())
            << true << "" << enrolmentLink;
        QTest::newRow("no link") << ScriptedReply::json(200, "{}") << true << ""
                                 << "";
        QTest::newRow("null link")
            << ScriptedReply::json(200, jsonLiteral("{'totp_uri':null}")) << true << ""
            << "";
        QTest::newRow("refused") << ScriptedReply::json(409, jsonLiteral("{'error':'логин занят'}"))
                                 << false << "ЛОГИН ЗАНЯТ"
                                 << "";
        QTest::newRow("data not a map")
            << ScriptedReply::json(200, "[]") << false << "СЕРВЕР НЕ ОТВЕЧАЕТ"
            << "";
        QTest::newRow("link not text") << ScriptedReply::json(200, jsonLiteral("{'totp_uri':5}"))
                                       << false << "СЕРВЕР НЕ ОТВЕЧАЕТ"
                                       << "";
    }
    void registrationOutcomes() {
        QFETCH(ScriptedReply, reply);
        QFETCH(bool, registered);
        QFETCH(QString, error);
        QFETCH(QString, totpUri);
        f->service->script("/register", reply);
        QVERIFY(f->busyWhileAsking(
            *flow, [this] { return refuseAtOnce(); },
            [this] { return flow->submitForm(validForm()); }));
        QVERIFY(!flow->isLoading());
        QCOMPARE(registrations->size(), registered ? 1 : 0);
        QCOMPARE(flow->errorMessage(), error.isEmpty() ? std::nullopt : std::optional(error));
        QCOMPARE(flow->totpUri(), totpUri);
    }

    void shortCodeDoesNothing() {
        reachQrStep();
        QSignalSpy updates(flow, &AuthFlow::stateChanged);
        QCoro::waitFor(flow->verifyCode("neo", "12345"));
        QTest::qWait(50); // the flow has ended: a stray request or update would show within this
        QCOMPARE(updates.size(), 0);
        QVERIFY(f->service->requestsTo("/register/verify").isEmpty());
    }

    // A refused code keeps the step and its link; the operator may try another code.
    void refusedCodes_data() {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("error");
        QTest::newRow("refused") << ScriptedReply::json(401,
                                                        jsonLiteral("{'error':'код просрочен'}"))
                                 << "КОД ПРОСРОЧЕН";
        // Unusable data is not announced as a success.
        QTest::newRow("data not a map")
            << ScriptedReply::json(200, "[1]") << "ОШИБКА СИНХРОНИЗАЦИИ";
    }
    void refusedCodes() {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, error);
        reachQrStep();
        f->service->script("/register/verify", reply);
        QVERIFY(f->busyWhileAsking(
            *flow, [this] { return refuseAtOnce(); },
            [this] { return flow->verifyCode("neo", "123456"); }));
        QVERIFY(!flow->isLoading());
        QCOMPARE(registrations->size(), 1);
        QCOMPARE(flow->errorMessage(), std::optional(error));
        QCOMPARE(flow->totpUri(), enrolmentLink);
        QVERIFY(f->completions.isEmpty());
        QVERIFY(!f->storedToken());
    }

    // The code goes with the identifier the form was sent with; a confirmed code logs the new
    // operator in and announces the registration.
    void confirmedCodeCompletesTheLogin() {
        reachQrStep();
        f->service->script("/register/verify",
                           ScriptedReply::json(200, jsonLiteral("{'username':'neo','first_name':"
                                                                "'thomas','token':'T-new'}")));
        QCoro::waitFor(flow->verifyCode("  NeO ", "123456"));
        QCOMPARE(f->service->requestsTo("/register/verify").first().body,
                 jsonLiteral("{'login':'neo','code':'123456'}"));
        QCOMPARE(f->storedToken(), std::optional<QString>("T-new"));
        QCOMPARE(f->completions.size(), 1);
        QCOMPARE(f->completions[0].console.username, QString("neo"));
        QCOMPARE(f->completions[0].console.firstName, QString("THOMAS"));
        QCOMPARE(f->completions[0].welcome, Welcome::registration);
        QVERIFY(!flow->isLoading());
    }

    // A confirmed code whose token the store refuses: the service is not asked again (it would
    // refuse the code); a retried store still announces the registration, the way on without
    // storing does not.
    void refusedStoreAfterTheCode_data() {
        QTest::addColumn<bool>("retry"); // otherwise: on without storing
        QTest::addColumn<QString>("token");
        QTest::addColumn<Welcome>("welcome");
        QTest::newRow("retry") << true << "T-new" << Welcome::registration;
        QTest::newRow("on without storing") << false << "" << Welcome::none;
    }
    void refusedStoreAfterTheCode() {
        QFETCH(bool, retry);
        QFETCH(QString, token);
        QFETCH(Welcome, welcome);
        f->store->failWrites = true;
        confirmCode(jsonLiteral("{'username':'neo','token':'T-new'}"));
        QCOMPARE(f->completion->errorMessage(), std::optional(storeUnavailable));
        QVERIFY(f->completion->hasUnstoredLogin());
        QCOMPARE(flow->errorMessage(), std::nullopt);
        QVERIFY(f->completions.isEmpty());
        f->store->failWrites = false;
        if (retry)
            QCoro::waitFor(f->completion->retryTokenStore());
        else
            f->completion->continueWithoutStoring();
        QCOMPARE(f->completions.size(), 1);
        QCOMPARE(f->completions[0].welcome, welcome);
        QCOMPARE(f->storedToken(), token.isEmpty() ? std::nullopt : std::optional(token));
        QCOMPARE(f->service->requestsTo("/register/verify").size(), 1);
    }

    // The QR step's button stays usable while the store is retried: pressing it again while the
    // store is still at work neither stores twice nor announces twice.
    void retryWhileTheStoreWorksDoesNothing() {
        f->store->failWrites = true;
        confirmCode(jsonLiteral("{'username':'neo','token':'T-new'}"));
        QVERIFY(f->completion->hasUnstoredLogin());
        f->store->failWrites = false;
        f->store->writeTime = std::chrono::milliseconds(100);
        auto firstRetry = f->completion->retryTokenStore();
        QVERIFY(f->completion->isLoading());
        QCoro::waitFor(f->completion->retryTokenStore());
        QCoro::waitFor(std::move(firstRetry));
        QCOMPARE(f->store->writesDone, 1);
        QCOMPARE(f->store->values.value(SecureStorage::tokenKey), QString("T-new"));
        QCOMPARE(f->completions.size(), 1);
    }

    // Answers after the dialog closed, or after the flow went with it, change no state and
    // announce nothing; a confirmed code still stores its token.
    void lateAnswers_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<Departure>("departure");
        QTest::addColumn<QString>("token"); // "": nothing stored
        QTest::newRow("form, closed") << "/register" << Departure::dialogClosed << "";
        QTest::newRow("form, gone") << "/register" << Departure::flowGone << "";
        QTest::newRow("code, closed") << "/register/verify" << Departure::dialogClosed << "late";
        QTest::newRow("code, gone") << "/register/verify" << Departure::flowGone << "late";
    }
    void lateAnswers() {
        QFETCH(QString, path);
        QFETCH(Departure, departure);
        QFETCH(QString, token);
        const bool atCode = path == "/register/verify";
        if (atCode)
            reachQrStep();
        f->service->script(
            "/register", ScriptedReply::json(200, jsonLiteral("{'totp_uri':'otpauth://x'}"), 200));
        f->service->script(
            "/register/verify",
            ScriptedReply::json(200, jsonLiteral("{'username':'neo','token':'late'}"), 200));
        const QString totpUri = flow->totpUri();
        const qsizetype registered = registrations->size();
        QSignalSpy updates(flow, &AuthFlow::stateChanged);
        auto outcome = atCode ? flow->verifyCode("neo", "123456") : flow->submitForm(validForm());
        const qsizetype updatesBefore = updates.size();
        f->depart(departure);
        QCoro::waitFor(std::move(outcome));
        if (!token.isEmpty())
            QTRY_COMPARE(f->storedToken(), std::optional(token));
        QTest::qWait(50); // the flow has ended: a stray request or update would show within this
        QCOMPARE(f->service->requestsTo(path).size(), 1);
        QVERIFY(f->completions.isEmpty());
        QCOMPARE(registrations->size(), registered);
        if (departure == Departure::dialogClosed) {
            QCOMPARE(updates.size(), updatesBefore);
            QVERIFY(flow->isLoading());
            QCOMPARE(flow->totpUri(), totpUri);
        }
        if (token.isEmpty())
            QVERIFY(!f->storedToken());
    }
};

// No window is needed, but an event loop is: the network replies and the timed pauses are
// delivered through it.
QTEST_GUILESS_MAIN(TestRegistrationFlow)
#include "tst_registration_flow.moc"
