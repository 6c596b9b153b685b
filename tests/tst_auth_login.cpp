/*
 * Drives the authorization dialog through the log-in path with simulated keys and clicks, then
 * checks the widgets, the requests a scripted service recorded and the token left in the store.
 * Each test scripts the service's reply first, opens the dialog, types credentials and presses the
 * step button; the reply leads to the code step, to an error line or to the console. Replies
 * arrive through the event loop, so their effects are awaited with the QTRY_ macros, while effects
 * of the key press itself are compared at once. Every test and data row gets its own harness, so
 * no reply, token or dialog carries over.
 */
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

#include "animations.h"
#include "auth_harness.h"
#include "console/dashboard_screen.h"
#include "core/login_flow.h"
#include "json_literal.h"
#include "kit/animated_height.h"
#include "kit/theme.h"

using namespace std::chrono_literals;

// Lets a ScriptedReply travel in a QVariant, which QTest::addColumn and QFETCH need to carry
// replies through the data tables below.
Q_DECLARE_METATYPE(ScriptedReply)

namespace {

// The one error text that the dialog takes as a demand for the one-time code. The match is exact:
// refusalsStayOnTheLogInStep_data shows that a change of case or a trailing blank turns it into an
// ordinary refusal.
const QByteArray secondFactorDemand = jsonLiteral("{'error':'ТРЕБУЕТСЯ КОД 2FA'}");

} // namespace

// The private slots are the tests, found by QTest through the meta-object. A slot ending in _data
// fills the table for the slot of the same name without that ending, which then runs once for each
// row.
class TestAuthLogin : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthHarness> h;

    // Opens the dialog and types identifier and key.
    void openWithCredentials(const QString &identifier = "neo", const QString &key = "key") {
        // Typing adds to what a field already holds ("neo" plus "x" gives "neox" in
        // busyStateGuardsOnlyTheButton), so the values come out as given because a newly opened
        // dialog starts with empty fields.
        QVERIFY(h->open());
        h->type("identifier", identifier);
        h->type("securityKey", key);
    }

    // Reaches the code step through the service's demand for the one-time code.
    void reachCodeStep() {
        // One handler answers both requests by looking at the body: a null totp_code gets the
        // demand, anything else a refusal. The key has to be present and null, because a missing
        // key reads as undefined in QJsonObject, for which isNull() is false. A test that needs
        // another answer to the code scripts "/login" again after this helper; scripting it
        // earlier would be overridden here.
        h->service->scriptHandler("/login", [](const RecordedRequest &request) {
            return AuthHarness::bodyOf(request).value("totp_code").isNull()
                       ? ScriptedReply::json(401, secondFactorDemand)
                       : ScriptedReply::json(401, jsonLiteral("{'error':'неверный код'}"));
        });
        openWithCredentials();
        h->pressStepButton();
        // Once this wait succeeds, the service has recorded exactly one "/login" request. Tests
        // that count requests after reaching the code step build on that one.
        QTRY_COMPARE(h->dialog->currentStep(), AuthStep::login2FA);
    }

private slots:
    // QTest calls this before every test and every data row, so a reply scripted or a store made
    // to fail in one row cannot affect the next.
    void init() { h = std::make_unique<AuthHarness>(); }
    void cleanup() { h.reset(); }

    // Texts, colours and the width are set by the time open() returns and are compared directly.
    // The focus may arrive later through the event loop, so it is waited for.
    void opensOnTheLogInStepWithEmptyFocusedFields() {
        QVERIFY(h->open());
        QCOMPARE(h->dialog->currentStep(), AuthStep::loginCreds);
        QCOMPARE(h->heading()->text(), QString("АВТОРИЗАЦИЯ"));
        QCOMPARE(h->frame()->color(), Theme::terminalGreen);
        QCOMPARE(h->frame()->width(), 550);
        QCOMPARE(h->field("identifier")->label(), QString("> IDENTIFIER:"));
        QCOMPARE(h->field("securityKey")->label(), QString("> SECURITY_KEY:"));
        QCOMPARE(h->edit("securityKey")->echoMode(), QLineEdit::Password);
        QCOMPARE(h->stepButton()->text(), QString("[ ИНИЦИАЛИЗАЦИЯ ]"));
        QCOMPARE(h->errorLine(), QString());
        QCOMPARE(h->link("cancelLink")->text(), QString("< CANCEL"));
        QCOMPARE(h->link("toggleLink")->text(), QString("НЕТ ДОСТУПА? [ ЗАПРОС ]"));
        QTRY_VERIFY(h->edit("identifier")->hasFocus());
    }

    // Identifier trimmed and lower-cased, key as typed, no code in the first step and the
    // code in the second.
    void sendsTheFieldsAsTheServiceExpects() {
        h->service->scriptHandler("/login", [](const RecordedRequest &request) {
            return AuthHarness::bodyOf(request).value("totp_code").isNull()
                       ? ScriptedReply::json(401, secondFactorDemand)
                       : ScriptedReply::json(401, jsonLiteral("{'error':'X'}"));
        });
        openWithCredentials("  NeO ", "Pa ss ");
        h->pressStepButton();
        QTRY_COMPARE(h->dialog->currentStep(), AuthStep::login2FA);
        // The raw bytes are compared rather than a parsed object, so the explicit null for the
        // absent code and the order of the keys are checked as well. "  NeO " has become "neo",
        // while the blank at the end of "Pa ss " is still there.
        QCOMPARE(h->service->requestsTo("/login").first().body,
                 jsonLiteral("{'login':'neo','password':'Pa ss ','totp_code':null}"));

        h->type("loginCode", "123456");
        h->pressStepButton();
        // The request is recorded some time after the press. Without this wait, last() below could
        // still return the first request, the one with the null code.
        QTRY_COMPARE(h->service->requestsTo("/login").size(), 2);
        QCOMPARE(h->service->requestsTo("/login").last().body,
                 jsonLiteral("{'login':'neo','password':'Pa ss ','totp_code':'123456'}"));
    }

    // The rows leave out each field in turn and then both. An identifier made of blanks is not
    // among them because it counts as entered; see blankIdentifierIsSentEmpty.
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
        openWithCredentials(identifier, key);
        h->pressStepButton();
        // The refusal is made in the dialog without asking the service, so the line is there as
        // soon as the press returns and no busy state has begun.
        QCOMPARE(h->errorLine(), QString(">> КЛЮЧИ ДОСТУПА НЕ ВВЕДЕНЫ"));
        QVERIFY(!h->dialog->isLoading());
        QTest::qWait(100); // a request would have reached the service by now: only time shows none
        QVERIFY(h->service->requests().isEmpty());
    }

    // The check for missing credentials looks at the text as typed, and trimming comes after it.
    // Three blanks therefore pass the check, and the service receives "" as the login.
    void blankIdentifierIsSentEmpty() {
        h->service->script("/login", ScriptedReply::json(401, jsonLiteral("{'error':'X'}")));
        openWithCredentials("   ", "key");
        h->pressStepButton();
        QTRY_COMPARE(h->service->requestsTo("/login").size(), 1);
        QCOMPARE(AuthHarness::bodyOf(h->service->requestsTo("/login").first()).value("login"),
                 QString(""));
    }

    void secondFactorDemandOpensTheCodeStep() {
        reachCodeStep();
        QCOMPARE(h->dialog->accentColor(), Theme::amber);
        QCOMPARE(h->frame()->color(), Theme::amber);
        QCOMPARE(h->heading()->text(), QString("АВТОРИЗАЦИЯ"));
        QCOMPARE(h->errorLine(), QString());
        // isVisibleTo() asks whether the widget itself is hidden within the dialog, whatever the
        // state of the window around it. The links and the identifier field still exist in the
        // code step; they are hidden, not removed.
        QVERIFY(!h->link("cancelLink")->isVisibleTo(h->dialog));
        QVERIFY(!h->link("toggleLink")->isVisibleTo(h->dialog));
        QVERIFY(!h->field("identifier")->isVisibleTo(h->dialog));
        QCOMPARE(h->field("loginCode")->label(), QString("> ВВЕДИТЕ 6-ЗНАЧНЫЙ КОД (2FA):"));
        QCOMPARE(h->stepButton()->text(), QString("[ ПОДТВЕРДИТЬ СИГНАТУРУ ]"));
        QTRY_VERIFY(h->edit("loginCode")->hasFocus());
    }

    // Only the exact demand leads to the code step; every other refusal is shown in capitals.
    void refusalsStayOnTheLogInStep_data() {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("shown");
        // In capitals this text equals the demand itself. The row holds because the comparison
        // uses the reply as received, and the capitals are made for display alone.
        QTest::newRow("demand in other letters")
            << ScriptedReply::json(401, jsonLiteral("{'error':'требуется код 2FA'}"))
            << ">> ТРЕБУЕТСЯ КОД 2FA";
        // The blank at the end survives into the shown line, so the error text is neither trimmed
        // before the comparison nor before display.
        QTest::newRow("demand with a blank")
            << ScriptedReply::json(401, jsonLiteral("{'error':'ТРЕБУЕТСЯ КОД 2FA '}"))
            << ">> ТРЕБУЕТСЯ КОД 2FA ";
        // The last three rows cover unusual bodies: a number is shown as its digits, a refusal
        // without an error text gets a general message, and a 200 whose data is an array counts as
        // a failure with a message of its own.
        QTest::newRow("number") << ScriptedReply::json(403, jsonLiteral("{'error':42}")) << ">> 42";
        QTest::newRow("no error") << ScriptedReply::json(401, "{}") << ">> ОШИБКА СЕРВЕРА";
        QTest::newRow("data not a map")
            << ScriptedReply::json(200, "[1]") << ">> КРИТИЧЕСКАЯ ОШИБКА СЕТИ";
    }
    void refusalsStayOnTheLogInStep() {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, shown);
        h->service->script("/login", reply);
        openWithCredentials();
        h->pressStepButton();
        // The press switches the busy state on before it returns, so waiting for it to end means
        // waiting for the reply. If loading began later, this wait could pass before anything had
        // been answered.
        QTRY_VERIFY(!h->dialog->isLoading());
        QCOMPARE(h->dialog->currentStep(), AuthStep::loginCreds);
        QCOMPARE(h->errorLine(), shown);
        QVERIFY(h->stepButton());
        QCOMPARE(h->field("identifier")->text(), QString("neo"));
    }

    void transportFailureIsShown() {
        h->service.reset(); // nothing listens at the client's base URL any more
        openWithCredentials();
        h->pressStepButton();
        QTRY_VERIFY(!h->dialog->isLoading());
        // What follows the prefix describes the particular failure and is not fixed here, so the
        // beginning alone is checked. QVERIFY2 prints the whole line if the prefix is missing.
        QVERIFY2(h->errorLine().startsWith(">> СЕТЕВОЙ СБОЙ: "), qPrintable(h->errorLine()));
    }

    // The code field keeps digits only, six at most, also when pasted.
    void codeFieldTakesSixDigits() {
        reachCodeStep();
        // Letters are dropped as they are typed, without disturbing the digits around them:
        // "1a2b3" leaves "123".
        h->type("loginCode", "1a2b3");
        QCOMPARE(h->field("loginCode")->text(), QString("123"));
        h->field("loginCode")->setText("");
        // The pasted text has eight characters, six of them digits. The others have to go before
        // the limit applies: cutting to six characters first would keep "12 34-" and leave just
        // "1234".
        QApplication::clipboard()->setText("12 34-56");
        h->edit("loginCode")->setFocus();
        QTest::keySequence(h->edit("loginCode"), QKeySequence::Paste);
        QCOMPARE(h->field("loginCode")->text(), QString("123456"));
        // The field is full, so a seventh digit is ignored and does not push out an earlier one.
        h->type("loginCode", "7");
        QCOMPARE(h->field("loginCode")->text(), QString("123456"));
    }

    // Five digits are one short. Both ways of submitting, the button and Return, are tried, and
    // neither sends a request, shows a message or starts the busy state. The single request
    // counted below is the one reachCodeStep made.
    void shortCodeDoesNothing() {
        reachCodeStep();
        h->type("loginCode", "12345");
        h->pressStepButton();
        QTest::keyClick(h->edit("loginCode"), Qt::Key_Return);
        QTest::qWait(100); // a request would have reached the service by now: only time shows none
        QCOMPARE(h->service->requestsTo("/login").size(), 1);
        QCOMPARE(h->errorLine(), QString());
        QVERIFY(!h->dialog->isLoading());
    }

    void refusedCodeKeepsTheStepAndTheCode_data() {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("shown");
        QTest::newRow("refused") << ScriptedReply::json(401,
                                                        jsonLiteral("{'error':'неверный код'}"))
                                 << ">> НЕВЕРНЫЙ КОД";
        // A JSON string is valid data but not an object. The code step reports this with another
        // text than the first step, which shows ">> КРИТИЧЕСКАЯ ОШИБКА СЕТИ" for an array.
        QTest::newRow("data not a map") << ScriptedReply::json(200, "\"ok\"") << ">> ПОТЕРЯ СВЯЗИ";
    }
    void refusedCodeKeepsTheStepAndTheCode() {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, shown);
        reachCodeStep();
        // This replaces the handler that reachCodeStep installed, so it has to come after that
        // call and before the press.
        h->service->script("/login", reply);
        h->type("loginCode", "123456");
        h->pressStepButton();
        QTRY_VERIFY(!h->dialog->isLoading());
        QCOMPARE(h->dialog->currentStep(), AuthStep::login2FA);
        QCOMPARE(h->errorLine(), shown);
        QCOMPARE(h->field("loginCode")->text(), QString("123456"));
        QVERIFY(h->stepButton());
    }

    // Every missing profile value has its own default: level "0", first name "UNKNOWN", last name
    // "AGENT". The "no token" row shows that they apply one by one, since its first name 'a'
    // becomes "A" beside a default last name. Names are put in capitals, and a numeric level
    // becomes text. A missing token and a null token both leave the store empty.
    void successOpensTheConsole_data() {
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<QStringList>("shown"); // level, first name, last name
        QTest::addColumn<QString>("token");     // "-": nothing stored
        QTest::newRow("full") << jsonLiteral("{'username':'neo','level':3,'first_name':'Томас',"
                                             "'last_name':'anderson','token':'T-1'}")
                              << QStringList{"3", "ТОМАС", "ANDERSON"} << "T-1";
        QTest::newRow("bare") << jsonLiteral("{'username':'neo','token':'T-2'}")
                              << QStringList{"0", "UNKNOWN", "AGENT"} << "T-2";
        QTest::newRow("no token") << jsonLiteral("{'username':'neo','first_name':'a'}")
                                  << QStringList{"0", "A", "AGENT"} << "-";
        QTest::newRow("null token") << jsonLiteral("{'username':'neo','token':null}")
                                    << QStringList{"0", "UNKNOWN", "AGENT"} << "-";
    }
    void successOpensTheConsole() {
        QFETCH(QByteArray, profile);
        QFETCH(QStringList, shown);
        QFETCH(QString, token);
        h->service->script("/login", ScriptedReply::json(200, profile));
        openWithCredentials();
        h->pressStepButton();
        QTRY_VERIFY(h->console());
        // The dialog stops being the modal one together with the console's appearance, but the
        // welcome screen and the dialog object itself are destroyed later. Their pointers in the
        // harness are therefore awaited, the dialog's with a deadline of its own.
        QVERIFY(!h->app->modalDialog());
        QTRY_VERIFY(!h->welcome);
        QTRY_VERIFY_WITH_TIMEOUT(!h->dialog, 1000);
        QCOMPARE(h->console()->profile().username, QString("neo"));
        QCOMPARE(h->console()->profile().level, shown[0]);
        QCOMPARE(h->console()->profile().firstName, shown[1]);
        QCOMPARE(h->console()->profile().lastName, shown[2]);
        // nullopt means that the store holds nothing, which differs from a stored empty text. The
        // "-" in the table stands for that case because a QString column cannot hold nullopt.
        QCOMPARE(h->storedToken(), token == "-" ? std::nullopt : std::optional(token));
    }

    void successAfterTheCodeOpensTheConsole() {
        reachCodeStep();
        h->service->script(
            "/login", ScriptedReply::json(200, jsonLiteral("{'username':'neo','token':'T-3'}")));
        h->type("loginCode", "123456");
        // Key_Enter is the key on the numeric keypad, while other tests send Key_Return. Both have
        // to submit the step.
        QTest::keyClick(h->edit("loginCode"), Qt::Key_Enter);
        QTRY_VERIFY(h->console());
        QCOMPARE(h->storedToken(), std::optional<QString>("T-3"));
    }

    // The console cannot be built without the operator's identifier: the dialog says so and
    // stays. The token has been stored by then, as for any successful log-in.
    void profileWithoutUsernameKeepsTheDialog() {
        h->service->script("/login",
                           ScriptedReply::json(200, jsonLiteral("{'first_name':'a','token':'T'}")));
        openWithCredentials();
        h->pressStepButton();
        QTRY_COMPARE(h->errorLine(), QString(">> ПРОФИЛЬ ОПЕРАТОРА НЕПОЛОН"));
        QTRY_VERIFY(!h->dialog->isLoading());
        // The harness's dialog is still the modal one and the welcome screen still the current
        // one, so the failed change of screen left the application as it was, ready for another
        // try.
        QCOMPARE(h->app->modalDialog(), h->dialog.data());
        QCOMPARE(h->app->currentScreen(), h->welcome.data());
        QCOMPARE(h->dialog->currentStep(), AuthStep::loginCreds);
        QVERIFY(h->stepButton());
    }

    // A token that is not a text keeps the dialog open on its step with its button and without
    // a message.
    void tokenNotTextKeepsTheDialog() {
        h->service->script("/login",
                           ScriptedReply::json(200, jsonLiteral("{'username':'neo','token':5}")));
        openWithCredentials();
        h->pressStepButton();
        QTRY_VERIFY(!h->dialog->isLoading());
        QTest::qWait(100); // a console or a step change would follow the answer within this
        QCOMPARE(h->app->modalDialog(), h->dialog.data());
        QCOMPARE(h->app->currentScreen(), h->welcome.data());
        QCOMPARE(h->dialog->currentStep(), AuthStep::loginCreds);
        QCOMPARE(h->errorLine(), QString());
        QVERIFY(h->stepButton());
        // The link exists from the start and is hidden until the store refuses a token. This check
        // also guards the next line, since a failed QVERIFY leaves the test before the pointer is
        // used.
        QVERIFY(h->link("continueLink"));
        QVERIFY(!h->link("continueLink")->isVisibleTo(h->dialog));
        QVERIFY(!h->storedToken());
    }

    // A log-in whose token the store refuses says so and keeps the dialog with everything typed;
    // the step's button then stores the profile already received again, without a second log-in,
    // and the link below it opens the console for this run without a stored token.
    void refusedStoreIsSaidAndOffersAWayOn_data() {
        // The two flags give four rows: log-in by key alone or with the code, each ending either
        // in a successful retry or in going on without a stored token.
        QTest::addColumn<bool>("withCode");
        QTest::addColumn<bool>("retry"); // otherwise: on without storing
        QTest::newRow("key, retry") << false << true;
        QTest::newRow("key, on without storing") << false << false;
        QTest::newRow("code, retry") << true << true;
        QTest::newRow("code, on without storing") << true << false;
    }
    void refusedStoreIsSaidAndOffersAWayOn() {
        QFETCH(bool, withCode);
        QFETCH(bool, retry);
        const QByteArray profile = jsonLiteral("{'username':'neo','token':'T-kept'}");
        // The store refuses from the start, which does no harm on the way to the code step,
        // because the demand for the code carries no token to store.
        h->store->failWrites = true;
        if (withCode) {
            reachCodeStep();
            h->service->script("/login", ScriptedReply::json(200, profile));
            h->type("loginCode", "123456");
        } else {
            h->service->script("/login", ScriptedReply::json(200, profile));
            openWithCredentials();
        }
        const AuthStep step = h->dialog->currentStep();
        // Counts the requests made so far plus the one the next press sends: 0 + 1 for the key
        // rows and 1 + 1 for the code rows. The comparison at the end then proves that neither
        // retrying nor going on asked the service again.
        const qsizetype logIns = h->service->requestsTo("/login").size() + 1;
        h->pressStepButton();

        QTRY_COMPARE(h->errorLine(), QString(">> ХРАНИЛИЩЕ КЛЮЧЕЙ НЕДОСТУПНО"));
        QTRY_VERIFY(!h->dialog->isLoading());
        QCOMPARE(h->app->modalDialog(), h->dialog.data());
        QCOMPARE(h->app->currentScreen(), h->welcome.data());
        QCOMPARE(h->dialog->currentStep(), step);
        // In the code rows this field and the key are hidden, but they keep their contents, and
        // the harness reads them all the same.
        QCOMPARE(h->field("identifier")->text(), QString("neo"));
        QCOMPARE(h->field("securityKey")->text(), QString("key"));
        if (withCode)
            QCOMPARE(h->field("loginCode")->text(), QString("123456"));
        QCOMPARE(h->stepButton()->text(), QString("[ ПОВТОРИТЬ СОХРАНЕНИЕ ]"));
        TextLink *onward = h->link("continueLink");
        QVERIFY(onward && onward->isVisibleTo(h->dialog));
        QCOMPARE(onward->text(), QString("[ ВОЙТИ БЕЗ СОХРАНЕНИЯ ]"));
        QCOMPARE(onward->color(), Theme::amber);
        QVERIFY(!h->storedToken());

        if (retry) {
            h->pressStepButton(); // the store still refuses
            QTRY_VERIFY(!h->dialog->isLoading());
            QCOMPARE(h->errorLine(), QString(">> ХРАНИЛИЩЕ КЛЮЧЕЙ НЕДОСТУПНО"));
            h->store->failWrites = false;
            // Enter in the step's last field does what the button now offers: it stores the
            // received profile again and does not submit the credentials anew.
            QTest::keyClick(h->edit(withCode ? "loginCode" : "securityKey"), Qt::Key_Return);
            QTRY_VERIFY(h->console());
            QCOMPARE(h->storedToken(), std::optional<QString>("T-kept"));
        } else {
            // The keyboard reaches the link: after the step's button.
            h->stepButton()->setFocus();
            QTest::keyClick(h->stepButton(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), onward);
            // Space activates the link as it would a button. The registration test does the same
            // with Return.
            QTest::keyClick(onward, Qt::Key_Space);
            QTRY_VERIFY(h->console());
            QVERIFY(!h->storedToken());
        }
        QCOMPARE(h->console()->profile().username, QString("neo"));
        QVERIFY(!h->app->modalDialog());
        QCOMPARE(h->service->requestsTo("/login").size(), logIns);
    }

    // Going over to registration leaves the refused log-in behind with its error line.
    void toggleLeavesARefusedStoreBehind() {
        h->store->failWrites = true;
        h->service->script("/login",
                           ScriptedReply::json(200, jsonLiteral("{'username':'neo','token':'T'}")));
        openWithCredentials();
        h->pressStepButton();
        QTRY_COMPARE(h->errorLine(), QString(">> ХРАНИЛИЩЕ КЛЮЧЕЙ НЕДОСТУПНО"));
        h->clickLink("toggleLink");
        // The first click goes to registration and this one returns to the log-in step. The error
        // line, the retry label and the link must not come back with the step.
        h->clickLink("toggleLink");
        QCOMPARE(h->errorLine(), QString());
        QVERIFY(h->link("continueLink"));
        QVERIFY(!h->link("continueLink")->isVisibleTo(h->dialog));
        QCOMPARE(h->stepButton()->text(), QString("[ ИНИЦИАЛИЗАЦИЯ ]"));
        h->store->failWrites = false;
        // With the refused profile dropped, the button is an ordinary log-in again. The fields
        // kept their text through both clicks, so a second request goes out, and the count of two
        // below confirms it.
        h->pressStepButton();
        QTRY_VERIFY(h->console());
        QCOMPARE(h->service->requestsTo("/login").size(), 2);
    }

    // While the request runs the button gives way to a progress bar; the fields and the footer
    // stay usable, Enter does nothing, and the outcome applies to the step shown by then.
    void busyStateGuardsOnlyTheButton() {
        // The third argument delays the reply by 400 ms. Everything up to the switch to
        // registration has to happen within that time, while the request is still open.
        h->service->script("/login", ScriptedReply::json(401, secondFactorDemand, 400));
        openWithCredentials();
        QTest::keyClick(h->edit("securityKey"), Qt::Key_Return);
        QVERIFY(h->dialog->isLoading());
        QVERIFY(!h->stepButton());
        QVERIFY(h->busyIndicator());
        QCOMPARE(h->busyIndicator()->shape(), BusyIndicator::Shape::bar);
        // A second Return during the request must not send another one. The count of one at the
        // end of the test confirms it.
        QTest::keyClick(h->edit("securityKey"), Qt::Key_Return);
        h->type("identifier", "x");
        QCOMPARE(h->field("identifier")->text(), QString("neox"));
        h->clickLink("toggleLink");
        QCOMPARE(h->dialog->currentStep(), AuthStep::registerInfo);
        // The demand takes the dialog to the code step even from the registration form, because
        // the reply is not bound to the step from which the request was sent.
        QTRY_COMPARE(h->dialog->currentStep(), AuthStep::login2FA);
        QCOMPARE(h->service->requestsTo("/login").size(), 1);
        QVERIFY(h->stepButton());
    }

    // A refusal that arrives after the operator turned to the registration form is said there:
    // the dialog has one error line and one busy state, whichever step shows them.
    void refusalIsSaidOnTheStepShownByThen() {
        h->service->script("/login",
                           ScriptedReply::json(401, jsonLiteral("{'error':'отказ'}"), 300));
        openWithCredentials();
        h->pressStepButton();
        h->clickLink("toggleLink");
        QCOMPARE(h->dialog->currentStep(), AuthStep::registerInfo);
        QVERIFY(!h->stepButton());
        // The running request now shows in registration's cyan: the busy state belongs to the
        // dialog, and the current step supplies its colour.
        QCOMPARE(h->busyIndicator()->color(), Theme::cyan);
        QTRY_COMPARE(h->errorLine(), QString(">> ОТКАЗ"));
        QCOMPARE(h->dialog->currentStep(), AuthStep::registerInfo);
        QVERIFY(h->stepButton());
        // A refused birth date is said beside the date and leaves the line as it was.
        h->pressStepButton();
        QVERIFY(h->field("birthDate")->hasError());
        QCOMPARE(h->errorLine(), QString(">> ОТКАЗ"));
        h->clickLink("toggleLink");
        QCOMPARE(h->errorLine(), QString());
    }

    void codeStepShowsARingWhileBusy() {
        reachCodeStep();
        // The body has no error text, so the general message appears at the end. The 300 ms leave
        // time to look at the ring while the request runs.
        h->service->script("/login", ScriptedReply::json(401, "{}", 300));
        h->type("loginCode", "123456");
        h->pressStepButton();
        QVERIFY(h->busyIndicator());
        QCOMPARE(h->busyIndicator()->shape(), BusyIndicator::Shape::circle);
        QCOMPARE(h->busyIndicator()->color(), Theme::amber);
        QTRY_COMPARE(h->errorLine(), QString(">> ОШИБКА СЕРВЕРА"));
    }

    // "< CANCEL" closes at once; the late success stores its token and changes no screen.
    void cancelDuringRequestKeepsOnlyTheToken() {
        h->service->script(
            "/login",
            ScriptedReply::json(200, jsonLiteral("{'username':'neo','token':'late'}"), 500));
        openWithCredentials();
        h->pressStepButton();
        QVERIFY(h->dialog->isLoading());
        h->clickLink("cancelLink");
        // The dialog gives up its modal place at once but still exists while it fades out. That is
        // why its field can be reached for the key press below.
        QVERIFY(!h->app->modalDialog());
        QTest::keyClick(h->edit("securityKey"), Qt::Key_Return); // the closing dialog ignores it
        // The reply takes 500 ms and the deadline is 2000 ms, so the token can arrive well after
        // the dialog has closed.
        QTRY_VERIFY_WITH_TIMEOUT(h->storedToken(), 2000);
        QCOMPARE(*h->storedToken(), QString("late"));
        QTest::qWait(100); // a console opened by the late answer would be there by now
        QCOMPARE(h->app->currentScreen(), h->welcome.data());
        QVERIFY(!h->app->modalDialog());
        QTRY_VERIFY(h->welcome->isEnabled());
        QCOMPARE(h->service->requestsTo("/login").size(), 1);
    }

    // The answer arrives while the dialog fades out; it must leave the closing dialog as it was.
    void lateRefusalChangesNothing() {
        h->service->script("/login", ScriptedReply::json(401, secondFactorDemand));
        openWithCredentials();
        // The late reply changes nothing visible that a test could wait for. The flow object's
        // signal is what tells that it has arrived, and the spy has to be connected before the
        // press.
        auto *flow = h->dialog->findChild<LoginFlow *>();
        QVERIFY(flow);
        QSignalSpy answered(flow, &LoginFlow::answered);
        h->pressStepButton();
        h->clickLink("cancelLink");
        QTRY_COMPARE(answered.count(), 1);
        // The dialog must still exist here. Otherwise the reply came after the fade-out, and the
        // checks below would have nothing to look at.
        QVERIFY(h->dialog);
        QCOMPARE(h->dialog->currentStep(), AuthStep::loginCreds);
        // Even the busy state stays: the closing dialog does not react to the reply at all.
        QVERIFY(h->dialog->isLoading());
        QCOMPARE(h->app->currentScreen(), h->welcome.data());
    }

    void toggleSwitchesModeAndClearsOnlyTheErrorLine() {
        // An empty identifier brings up the error line at once, without a request. The typed key
        // then shows that switching mode empties the line and not the fields.
        openWithCredentials("", "secret");
        h->pressStepButton();
        QCOMPARE(h->errorLine(), QString(">> КЛЮЧИ ДОСТУПА НЕ ВВЕДЕНЫ"));
        h->clickLink("toggleLink");
        QCOMPARE(h->dialog->currentStep(), AuthStep::registerInfo);
        QCOMPARE(h->frame()->color(), Theme::cyan);
        QCOMPARE(h->heading()->text(), QString("РЕГИСТРАЦИЯ"));
        QCOMPARE(h->errorLine(), QString());
        QCOMPARE(h->link("toggleLink")->text(), QString("ЕСТЬ ДОСТУП? [ ВХОД ]"));
        // Both modes share one identifier field and change its label, which is why its text
        // survives the switch.
        QCOMPARE(h->field("identifier")->label(), QString("> NEW_IDENTIFIER:"));
        QCOMPARE(h->field("securityKey")->text(), QString("secret"));
        QTRY_VERIFY(h->edit("identifier")->hasFocus());

        h->clickLink("toggleLink");
        QCOMPARE(h->dialog->currentStep(), AuthStep::loginCreds);
        QCOMPARE(h->frame()->color(), Theme::terminalGreen);
        QCOMPARE(h->heading()->text(), QString("АВТОРИЗАЦИЯ"));
        QCOMPARE(h->field("identifier")->label(), QString("> IDENTIFIER:"));
        QCOMPARE(h->field("securityKey")->text(), QString("secret"));
    }

    // The frame follows a change of its content over 300 ms instead of jumping.
    void sizeChangeAnimates() {
        QVERIFY(h->open());
        // The starting height is measured after this wait. Taken while the dialog was still
        // settling, it could be smaller or larger than the height from which the change really
        // begins.
        QTRY_VERIFY(animationsEnded(h->app.get())); // the fade-in and size changes are over
        auto *box = h->dialog->findChild<AnimatedHeight *>();
        const int before = h->frame()->height();
        h->pressStepButton(); // the error line appears
        QTRY_VERIFY_WITH_TIMEOUT(box->isAnimating(), 200);
        QElapsedTimer clock;
        clock.start();
        QList<int> seen;
        // The second condition ends the loop after two seconds even if the animation never stops,
        // so that the check below fails instead of the test hanging.
        while (box->isAnimating() && clock.elapsed() < 2000) {
            seen << h->frame()->height();
            QTest::qWait(10); // samples the height as the animation runs
        }
        const qint64 took = clock.elapsed();
        const int after = h->frame()->height();
        QVERIFY(!box->isAnimating()); // it ends, within a generous deadline
        // The exact duration is read from the animation object, since measured time varies with
        // the load of the machine. Direct children alone are searched, so an animation belonging
        // to a widget inside the box is not picked up by mistake.
        QCOMPARE(
            box->findChild<QVariantAnimation *>(QString(), Qt::FindDirectChildrenOnly)->duration(),
            int(AuthModal::resizeDuration.count()));
        QCOMPARE(box->height(), box->targetHeight());
        QVERIFY(after > before);
        // The clock starts a little after the animation does, because its start is found by
        // polling. The lower bound therefore stays below the nominal 300 ms.
        QVERIFY2(took >= 250, qPrintable(QString::number(took)));
        // One sample strictly between the two heights proves that the frame passed through them. A
        // jump would yield the old or the new height and nothing else.
        QVERIFY(std::any_of(seen.begin(), seen.end(),
                            [&](int height) { return before < height && height < after; }));
        QCOMPARE(h->dialog->geometry().center(), h->app->rect().center());
    }

    void tabGoesDownTheFieldsThenTheButtonAndTheFooter() {
        QVERIFY(h->open());
        QTRY_VERIFY(h->edit("identifier")->hasFocus());
        // The identifier is not listed because it has the focus when the walk begins. Each Tab
        // goes to the widget that has the focus by then, so one wrong stop fails the test right
        // there.
        const QList<QWidget *> expected{h->edit("securityKey"), h->stepButton(),
                                        h->link("cancelLink"), h->link("toggleLink")};
        for (QWidget *next : expected) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    // Each opening is a new dialog on the log-in step with empty fields.
    void reopeningStartsAfresh() {
        openWithCredentials("neo", "key");
        h->clickLink("toggleLink");
        // open() gives the harness another dialog, so the first one is tracked separately. Waiting
        // for its destruction ensures that the empty fields checked below belong to a new object.
        QPointer<AuthModal> first = h->dialog;
        h->clickLink("cancelLink");
        QTRY_VERIFY_WITH_TIMEOUT(!first, 1000);
        QVERIFY(h->open());
        QCOMPARE(h->dialog->currentStep(), AuthStep::loginCreds);
        QCOMPARE(h->field("identifier")->text(), QString());
        QCOMPARE(h->field("securityKey")->text(), QString());
    }
};

// Supplies main() with a QApplication, which widgets need. The moc output is included after it
// because a class with Q_OBJECT is defined in this source file rather than in a header.
QTEST_MAIN(TestAuthLogin)
#include "tst_auth_login.moc"
