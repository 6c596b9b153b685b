/*
 * Drives the same dialog through registration: the form with its checks, the QR step that shows
 * the link returned by "/register", and the confirmation through "/register/verify", which ends in
 * the console. The tests type into the fields, press the step button and compare error texts,
 * request bodies and the stored token with a scripted service and store. The current date is
 * pinned before each harness is created, so the age limit gives the same result on any day.
 * Replies have to be scripted before the press that asks for them, and their effects are awaited
 * through the event loop.
 */
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollArea>
#include <QTest>
#include <QWheelEvent>

#include "animations.h"
#include "app/notice_bar.h"
#include "auth/qr_code_view.h"
#include "auth_harness.h"
#include "console/dashboard_screen.h"
#include "core/local_clock.h"
#include "json_literal.h"
#include "kit/theme.h"
#include "qr_reader.h"

using namespace std::chrono_literals;

// Each of the two test sources is a program with its own main(), so the declaration that lets
// replies travel through QTest's data tables is needed here too.
Q_DECLARE_METATYPE(ScriptedReply)

namespace {

// The blanks in this link are percent-encoded. It has to come through unchanged, "%20" included,
// from the reply to the dialog's totpUri() and the text read back from the drawn code.
const QString enrolmentLink =
    "otpauth://totp/Drovik%20OS:neo?secret=JBFHX9CSUMMI2IFV&issuer=Drovik%20OS";
// The date on which every test runs. Someone born on 14.05.2010 turns 16 on this day, and someone
// born on 15.05.2010 is one day short; the age tests use exactly these two dates.
const QDate today(2026, 5, 14);

} // namespace

class TestAuthRegister : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthHarness> h;

    // The dialog opens on the log-in step, and registration is reached through the link in its
    // footer, as an operator would do it.
    void openRegistration() {
        QVERIFY(h->open());
        h->clickLink("toggleLink");
        QCOMPARE(h->dialog->currentStep(), AuthStep::registerInfo);
    }

    // A form that passes every check.
    void fillValidForm() {
        // The surname and the Telegram handle are left out, as the form accepts them empty. Typed
        // values add to what a field holds while setText() replaces it, so a test calling this on
        // a form with text in it has to clear the typed fields itself.
        h->type("identifier", "neo");
        h->field("firstName")->setText("Thomas");
        h->type("birthDate", "01011990");
        h->type("securityKey", "key");
    }

    // Goes through the clipboard and the platform's paste key, so the field receives the whole
    // text in one change instead of key by key.
    void pasteInto(const char *name, const QString &text) {
        QApplication::clipboard()->setText(text);
        h->edit(name)->setFocus();
        QTest::keySequence(h->edit(name), QKeySequence::Paste);
    }

    void reachQrStep(const QString &link = enrolmentLink) {
        // The reply is built as an object because the link is a parameter; QJsonDocument takes
        // care of quoting whatever it contains.
        QJsonObject data{{"totp_uri", link}};
        h->service->script("/register", ScriptedReply::json(200, QJsonDocument(data).toJson()));
        openRegistration();
        fillValidForm();
        h->pressStepButton();
        // Arriving here leaves one "/register" request recorded and none for "/register/verify".
        // The tests of the second step count from there.
        QTRY_COMPARE(h->dialog->currentStep(), AuthStep::registerQR);
    }

    // Finds the panel by its object name at any depth below the dialog. The result is null if no
    // widget has that name.
    QWidget *qrPanel() const { return h->dialog->findChild<QWidget *>(QStringLiteral("qrPanel")); }

private slots:
    void init() {
        // Set before the harness exists, so that nothing created with it can see the actual date.
        // The lambda needs no capture because the date is a constant at namespace scope.
        LocalClock::setTodaySource([] { return today; });
        h = std::make_unique<AuthHarness>();
    }
    void cleanup() {
        // The reverse of init(): the harness goes first, so the pinned date outlives everything
        // that might still ask for it.
        h.reset();
        LocalClock::setTodaySource({});
    }

    void formShowsItsSixFieldsInRows() {
        openRegistration();
        const QStringList labels{"> NEW_IDENTIFIER:", "> NAME:",     "> SURNAME:",
                                 "> BIRTH_DATE:",     "> TELEGRAM:", "> SECURITY_KEY:"};
        const char *names[] = {"identifier", "firstName", "lastName",
                               "birthDate",  "telegram",  "securityKey"};
        // Labels and names are parallel lists, so entry i of one belongs to entry i of the other.
        // A field added to one needs its partner at the same place.
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(h->field(names[i])->label(), labels[i]);
            QCOMPARE(h->field(names[i])->color(), Theme::cyan);
            QVERIFY(h->field(names[i])->isVisibleTo(h->dialog));
        }
        QCOMPARE(h->edit("birthDate")->placeholderText(), QString("ДД.ММ.ГГГГ"));
        QCOMPARE(h->edit("telegram")->placeholderText(), QString("@username"));
        QCOMPARE(h->edit("securityKey")->echoMode(), QLineEdit::Password);
        QCOMPARE(h->stepButton()->text(), QString("[ РЕГИСТРАЦИЯ В ЯДРЕ ]"));
        QCOMPARE(h->stepButton()->color(), Theme::cyan);

        // Rows of two equal fields 15 apart, the rows 15 apart, all as wide as the form.
        QTRY_VERIFY(animationsEnded(h->app.get())); // the fade-in and size changes are over
        // Gives a field's rectangle in the dialog's coordinates. The fields may sit in nested
        // containers, whose own coordinates could not be compared with each other.
        const auto box = [&](const char *name) {
            HackerInput *field = h->field(name);
            return QRect(field->mapTo(h->dialog, QPoint()), field->size());
        };
        // 451 pixels shared by two: one of them gets the odd one.
        QVERIFY(std::abs(box("firstName").width() - box("lastName").width()) <= 1);
        // QRect::right() is the last pixel inside, not the first one after it, hence the extra 1.
        // A field at 0 with a width of 225 ends at 224; with its neighbour at 240 the gap is 240 -
        // 224 - 1 = 15. bottom() works the same way in the rows below.
        QCOMPARE(box("lastName").left() - box("firstName").right() - 1, 15);
        QCOMPARE(box("birthDate").top(), box("telegram").top());
        QCOMPARE(box("firstName").top() - box("identifier").bottom() - 1, 15);
        QCOMPARE(box("birthDate").top() - box("firstName").bottom() - 1, 15);
        QCOMPARE(box("securityKey").top() - box("birthDate").bottom() - 1, 15);
        QCOMPARE(box("firstName").left(), box("identifier").left());
        QCOMPARE(box("lastName").right(), box("identifier").right());
    }

    // A window lower than the form: the dialog stays inside it and its content scrolls to
    // whatever has the focus.
    void lowWindowScrollsTheForm() {
        // The window is made low before the dialog opens, so the dialog is fitted to it from the
        // beginning.
        h->app->resize(1024, 600);
        openRegistration();
        // A valid date with the other fields empty gets past the date check and reaches the one
        // for missing fields, which brings up the error line.
        h->type("birthDate", "01011990");
        h->pressStepButton();                       // the error line makes the form taller still
        QTRY_VERIFY(animationsEnded(h->app.get())); // the fade-in and size changes are over
        QVERIFY(h->frame()->height() > 650);
        // The width stays 550, and the dialog is centred: (1024 - 550) / 2 = 237. Its height is
        // held at the window's 600, although the frame inside is taller than 650.
        QCOMPARE(h->dialog->geometry(), QRect(237, 0, 550, 600));
        // True when the whole widget lies within the dialog's visible area. isVisible() would not
        // do here, as Qt also calls a widget visible when it is scrolled out of sight.
        const auto shows = [&](QWidget *widget) {
            const QRect box(widget->mapTo(h->dialog, QPoint()), widget->size());
            return h->dialog->rect().contains(box);
        };
        QVERIFY(shows(h->edit("identifier")));
        QVERIFY(!shows(h->link("cancelLink")));
        h->edit("securityKey")->setFocus();
        // Two Tabs lead from the last field over the button to the cancel link. The focus arriving
        // there has to scroll the link into view, which pushes the heading out at the top.
        QTest::keyClick(h->edit("securityKey"), Qt::Key_Tab);
        QTest::keyClick(h->stepButton(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), h->link("cancelLink"));
        QVERIFY(shows(h->link("cancelLink")));
        QVERIFY(!shows(h->heading()));

        // The wheel scrolls the form back up. (A wheel event sent by hand does not travel up to
        // the parents as a real one does, so it goes straight to the scrolling area.)
        QWidget *viewport = h->dialog->findChild<QScrollArea *>()->viewport();
        QLabel *heading = h->heading();
        const QPoint inside(275, 300);
        // A positive vertical delta scrolls up. One usual notch is 120, so 1200 stands for ten of
        // them, meant to bring the form back to its top in one event.
        QWheelEvent wheel(inside, viewport->mapToGlobal(inside), QPoint(), QPoint(0, 1200),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
        QVERIFY(shows(heading));
        h->app->resize(1280, 720);
        // With enough room again the dialog goes back to the full height of its content. The
        // change is waited for, as it need not be complete when resize() returns.
        QTRY_COMPARE(h->dialog->height(), h->frame()->height());
    }

    void keyboardWalksTheFormTopToBottom() {
        openRegistration();
        QTRY_VERIFY(h->edit("identifier")->hasFocus());
        for (const char *name : {"firstName", "lastName", "birthDate", "telegram", "securityKey"}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), h->edit(name));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), h->stepButton());
        // Enter in the last field submits the form like the button. The empty date is refused at
        // once, and that error is the sign that the submission happened.
        QTest::keyClick(h->edit("securityKey"), Qt::Key_Enter);
        QVERIFY(h->field("birthDate")->hasError());
    }

    void dateFieldFormatsWhatIsTyped() {
        openRegistration();
        // A dot comes with the digit after it, not before: "12" stays bare, the letter is dropped,
        // and the 0 makes it "12.0". Backspace then removes the 0, and the dot goes with it.
        h->type("birthDate", "12a0");
        QCOMPARE(h->field("birthDate")->text(), QString("12.0"));
        QTest::keyClick(h->edit("birthDate"), Qt::Key_Backspace);
        QCOMPARE(h->field("birthDate")->text(), QString("12"));
        // Seven more digits after "12" make nine. The first eight give 12.03.1990, and the ninth
        // is dropped.
        h->type("birthDate", "0319901");
        QCOMPARE(h->field("birthDate")->text(), QString("12.03.1990"));
        // Deleting a dot changes nothing but sends the cursor to the end.
        h->edit("birthDate")->setCursorPosition(3);
        // Position 3 is right behind the first dot, so Backspace hits the dot. The eight digits
        // left are formatted again to the same text, and position 10 is its end.
        QTest::keyClick(h->edit("birthDate"), Qt::Key_Backspace);
        QCOMPARE(h->field("birthDate")->text(), QString("12.03.1990"));
        QCOMPARE(h->edit("birthDate")->cursorPosition(), 10);
        h->field("birthDate")->setText("");
        // Pasted text is reduced to its digits and formatted anew, so other separators are
        // accepted.
        pasteInto("birthDate", "12-03-1990");
        QCOMPARE(h->field("birthDate")->text(), QString("12.03.1990"));
    }

    void telegramFieldKeepsItsAt() {
        openRegistration();
        QCOMPARE(h->field("telegram")->text(), QString());
        // The "@" is put in front as soon as something is typed, while the dot and the blank are
        // dropped: "neo. 1" becomes "@neo1".
        h->type("telegram", "neo. 1");
        QCOMPARE(h->field("telegram")->text(), QString("@neo1"));
        h->edit("telegram")->setCursorPosition(2);
        // An "@" typed inside the name is dropped, but the cursor still moves from position 2 to
        // the end, position 5.
        h->type("telegram", "@");
        QCOMPARE(h->field("telegram")->text(), QString("@neo1"));
        QCOMPARE(h->edit("telegram")->cursorPosition(), 5);
        h->edit("telegram")->selectAll();
        // Once edited, the field does not become empty again: deleting everything leaves the "@".
        // sendsTheFormInOrder shows that the service can tell this from a field never touched.
        QTest::keyClick(h->edit("telegram"), Qt::Key_Delete);
        QCOMPARE(h->field("telegram")->text(), QString("@"));
        // None of these Cyrillic letters is accepted, so pasting them adds nothing to the "@".
        pasteInto("telegram", "нео");
        QCOMPARE(h->field("telegram")->text(), QString("@"));
    }

    // The date is checked before the other fields, and a refusal there ends the checks. With
    // everything empty, the error line therefore stays blank, although names and key are missing
    // too.
    void emptyFormShowsOnlyTheDateError() {
        openRegistration();
        h->pressStepButton();
        QCOMPARE(h->field("birthDate")->errorText(), QString("ФОРМАТ: ДД.ММ.ГГГГ"));
        QCOMPARE(h->dialog->dateError(), std::optional<QString>("ФОРМАТ: ДД.ММ.ГГГГ"));
        QCOMPARE(h->errorLine(), QString());
        QTest::qWait(100); // a request would have reached the service by now: only time shows none
        QVERIFY(h->service->requests().isEmpty());
    }

    // One row for each required field besides the date. Surname and Telegram have none, as a form
    // without them is accepted.
    void missingFieldsAfterAValidDate_data() {
        QTest::addColumn<QString>("missing");
        QTest::newRow("identifier") << "identifier";
        QTest::newRow("name") << "firstName";
        QTest::newRow("key") << "securityKey";
    }
    void missingFieldsAfterAValidDate() {
        QFETCH(QString, missing);
        openRegistration();
        // The first press on the empty form plants a date error. The second press has to remove it
        // again once the date is valid, even though the form is still refused.
        h->pressStepButton();
        QVERIFY(h->field("birthDate")->hasError());
        fillValidForm();
        // The text made by qPrintable() lives until the end of the whole statement, long enough
        // for field() to look up the name.
        h->field(qPrintable(missing))->setText("");
        h->pressStepButton();
        QCOMPARE(h->field("birthDate")->errorText(), QString());
        QCOMPARE(h->dialog->dateError(), std::nullopt);
        QCOMPARE(h->errorLine(), QString(">> ЗАПОЛНИТЕ ВСЕ ПОЛЯ СИСТЕМЫ"));
        QTest::qWait(100); // a request would have reached the service by now: only time shows none
        QVERIFY(h->service->requests().isEmpty());
    }

    // A refused date leaves the error line as it was.
    void ageRefusalSendsNothing_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("refusal");
        // Sixteen years after 15.05.2010 is the day after the pinned date, so the age is still 15.
        // The other row has seven digits, which makes an incomplete date and a complaint about the
        // format instead.
        QTest::newRow("16 tomorrow") << "15052010"
                                     << "ОТКАЗ: ВОЗРАСТ < 16";
        QTest::newRow("short") << "1505201"
                               << "ФОРМАТ: ДД.ММ.ГГГГ";
    }
    void ageRefusalSendsNothing() {
        QFETCH(QString, date);
        QFETCH(QString, refusal);
        openRegistration();
        h->type("birthDate", "01011990");
        // With the date as the sole entry, this press puts the message about missing fields on the
        // error line. That text has to be still there after the date is refused below.
        h->pressStepButton();
        QCOMPARE(h->errorLine(), QString(">> ЗАПОЛНИТЕ ВСЕ ПОЛЯ СИСТЕМЫ"));
        fillValidForm();
        // fillValidForm typed its date into a field that already had one. Emptying the field makes
        // sure that it holds nothing but the row's date.
        h->field("birthDate")->setText("");
        h->type("birthDate", date);
        h->pressStepButton();
        QCOMPARE(h->field("birthDate")->errorText(), refusal);
        QCOMPARE(h->errorLine(), QString(">> ЗАПОЛНИТЕ ВСЕ ПОЛЯ СИСТЕМЫ"));
        QTest::qWait(100); // a request would have reached the service by now: only time shows none
        QVERIFY(h->service->requests().isEmpty());
    }

    void sixteenthBirthdayTodayPasses() {
        // The reply does not matter here; that a request arrives at all shows that the date was
        // accepted. The date is 14.05.2010, exactly sixteen years before the pinned day.
        h->service->script("/register", ScriptedReply::json(401, "{}"));
        openRegistration();
        fillValidForm();
        h->field("birthDate")->setText("14.05.2010");
        h->pressStepButton();
        QTRY_COMPARE(h->service->requestsTo("/register").size(), 1);
        QCOMPARE(h->dialog->dateError(), std::nullopt);
    }

    // The body's keys come in their order, each value formed as the service expects; the
    // Telegram handle is "" when never edited and "@" when emptied.
    void sendsTheFormInOrder_data() {
        QTest::addColumn<QString>("telegramKeys"); // typed, then Backspace for each "<"
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("all fields")
            << "neo_1"
            << jsonLiteral("{'login':'neo','password':'k e y ','first_name':'Томас','last_name':"
                           "'Андерсон','birth_date':'12.03.1990','telegram':'@neo_1'}");
        QTest::newRow("telegram never edited")
            << ""
            << jsonLiteral("{'login':'neo','password':'k e y ','first_name':'Томас',"
                           "'last_name':'Андерсон','birth_date':'12.03.1990','telegram':''}");
        QTest::newRow("telegram emptied")
            << "a<<"
            << jsonLiteral("{'login':'neo','password':'k e y ','first_name':'Томас',"
                           "'last_name':'Андерсон','birth_date':'12.03.1990','telegram':"
                           "'@'}");
    }
    void sendsTheFormInOrder() {
        QFETCH(QString, telegramKeys);
        QFETCH(QByteArray, body);
        h->service->script("/register", ScriptedReply::json(401, "{}"));
        openRegistration();
        h->type("identifier", "  NeO ");
        h->field("firstName")->setText(" Томас ");
        h->field("lastName")->setText(" Андерсон ");
        h->type("birthDate", "12031990");
        // For "a<<" the field goes from "@a" to "@" and stays there at the second Backspace, so
        // "@" is sent. An empty row runs no step of this loop and leaves the field untouched,
        // which sends "".
        for (const QChar key : telegramKeys) {
            if (key == u'<')
                QTest::keyClick(h->edit("telegram"), Qt::Key_Backspace);
            else
                h->type("telegram", key);
        }
        h->type("securityKey", "k e y ");
        h->pressStepButton();
        QTRY_COMPARE(h->service->requestsTo("/register").size(), 1);
        // The comparison is made on raw bytes because QJsonObject sorts its keys and would hide
        // their order. It also shows the identifier trimmed and in lower case, the names trimmed,
        // and the key with its blanks kept.
        QCOMPARE(h->service->requestsTo("/register").first().body, body);
    }

    void refusalsStayOnTheForm_data() {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("shown");
        QTest::newRow("refused") << ScriptedReply::json(409, jsonLiteral("{'error':'логин занят'}"))
                                 << ">> ЛОГИН ЗАНЯТ";
        QTest::newRow("data not a map")
            << ScriptedReply::json(200, "[]") << ">> СЕРВЕР НЕ ОТВЕЧАЕТ";
        // A link of the wrong type is treated like unusable data and keeps the form. A missing or
        // null link is accepted instead; see successWithoutLinkStillReachesTheQrStep.
        QTest::newRow("link not text")
            << ScriptedReply::json(200, jsonLiteral("{'totp_uri':5}")) << ">> СЕРВЕР НЕ ОТВЕЧАЕТ";
    }
    void refusalsStayOnTheForm() {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, shown);
        // QFETCH makes a local copy, so the delay can be added here for all rows. It keeps the
        // request open while the progress bar is looked at.
        reply.delayMs = 200;
        h->service->script("/register", reply);
        openRegistration();
        fillValidForm();
        h->pressStepButton();
        QVERIFY(!h->stepButton());
        QCOMPARE(h->busyIndicator()->shape(), BusyIndicator::Shape::bar);
        QCOMPARE(h->busyIndicator()->color(), Theme::cyan);
        QTRY_VERIFY(!h->dialog->isLoading());
        QCOMPARE(h->dialog->currentStep(), AuthStep::registerInfo);
        QCOMPARE(h->errorLine(), shown);
        QCOMPARE(h->field("firstName")->text(), QString("Thomas"));
        QCOMPARE(h->field("birthDate")->text(), QString("01.01.1990"));
        QVERIFY(h->stepButton());
    }

    // The accepted form takes the dialog to the QR step even when the operator turned to the
    // log-in meanwhile, whose button waits with the form's.
    void acceptedFormFollowsTheOperator() {
        const QJsonObject data{{"totp_uri", enrolmentLink}};
        h->service->script("/register",
                           ScriptedReply::json(200, QJsonDocument(data).toJson(), 300));
        openRegistration();
        fillValidForm();
        h->pressStepButton();
        // The operator is now on the log-in step while the registration request still runs. The
        // button stays away there too, and the bar takes the log-in's green.
        h->clickLink("toggleLink");
        QCOMPARE(h->dialog->currentStep(), AuthStep::loginCreds);
        QVERIFY(!h->stepButton());
        QCOMPARE(h->busyIndicator()->color(), Theme::terminalGreen);
        QTRY_COMPARE(h->dialog->currentStep(), AuthStep::registerQR);
        QCOMPARE(h->dialog->totpUri(), enrolmentLink);
        // The heading goes back to registration together with the step, although the log-in step
        // was showing when the reply arrived.
        QCOMPARE(h->heading()->text(), QString("РЕГИСТРАЦИЯ"));
        QCOMPARE(h->frame()->color(), Theme::amber);
        QVERIFY(h->stepButton());
        QTRY_VERIFY(h->edit("verifyCode")->hasFocus());
    }

    void successWithoutLinkStillReachesTheQrStep_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("no link") << QByteArray("{}");
        QTest::newRow("null link") << jsonLiteral("{'totp_uri':null}");
    }
    void successWithoutLinkStillReachesTheQrStep() {
        QFETCH(QByteArray, data);
        h->service->script("/register", ScriptedReply::json(200, data));
        openRegistration();
        fillValidForm();
        h->pressStepButton();
        QTRY_COMPARE(h->dialog->currentStep(), AuthStep::registerQR);
        QCOMPARE(h->dialog->totpUri(), QString());
        // Version 0 means that no code was made. The step opens all the same, without a link to
        // show.
        QCOMPARE(h->dialog->findChild<QrCodeView *>()->version(), 0);
        QVERIFY(h->stepButton());
    }

    void qrStepShowsTheLinkAsAScannableCode() {
        reachQrStep();
        QCOMPARE(h->dialog->accentColor(), Theme::amber);
        QCOMPARE(h->frame()->color(), Theme::amber);
        QCOMPARE(h->heading()->text(), QString("РЕГИСТРАЦИЯ"));
        QVERIFY(!h->link("cancelLink")->isVisibleTo(h->dialog));
        QCOMPARE(h->field("verifyCode")->label(), QString("TOKEN"));
        QCOMPARE(h->edit("verifyCode")->placeholderText(), QString("123456"));
        QCOMPARE(h->stepButton()->text(), QString("[ ПОДТВЕРДИТЬ И АКТИВИРОВАТЬ ]"));
        QTRY_VERIFY(h->edit("verifyCode")->hasFocus());
        QTRY_VERIFY(animationsEnded(h->app.get())); // the fade-in and size changes are over
        QCOMPARE(qrPanel()->size(), QSize(160, 160));
        const QRect column = h->field("verifyCode")->geometry();
        // The panel and the button are centred on the code field's column. Comparing middle points
        // works although the three have different widths.
        QCOMPARE(qrPanel()->geometry().center().x(), column.center().x());
        QCOMPARE(h->stepButton()->geometry().center().x(), column.center().x());
        QVERIFY(h->stepButton()->width() < column.width());
        // Reads the code back from the pixels of the panel as drawn, so size, contrast and
        // contents are tested together. Comparing with a list of one also requires that exactly
        // one code is found.
        QCOMPARE(readQrCodes(qrPanel()->grab().toImage()), QStringList{enrolmentLink});
    }

    void unencodableLinkLeavesAnEmptyPanel() {
        // 5000 lower-case letters need byte mode, and the largest QR code holds 2953 bytes, so no
        // code can be made from this link.
        reachQrStep(QString(5000, u'x'));
        QTRY_VERIFY(animationsEnded(h->app.get())); // the fade-in and size changes are over
        const QImage panel = qrPanel()->grab().toImage();
        // The middle of the panel, which measures 160 by 160, and a point near its corner are both
        // plain white, so nothing has been drawn at either. The code field has to go on working
        // regardless.
        QCOMPARE(panel.pixelColor(80, 80), Theme::white);
        QCOMPARE(panel.pixelColor(15, 15), Theme::white);
        h->type("verifyCode", "123456");
        QCOMPARE(h->field("verifyCode")->text(), QString("123456"));
    }

    void verificationNeedsSixDigits() {
        reachQrStep();
        h->type("verifyCode", "12a34b5");
        QCOMPARE(h->field("verifyCode")->text(), QString("12345"));
        // The field holds five digits, since the letters were dropped. Neither the button nor
        // Return may send them.
        h->pressStepButton();
        QTest::keyClick(h->edit("verifyCode"), Qt::Key_Return);
        QTest::qWait(100); // a request would have reached the service by now: only time shows none
        QVERIFY(h->service->requestsTo("/register/verify").isEmpty());
        // Only the 6 still fits. The 7 is dropped, and the field stops at six digits.
        h->type("verifyCode", "67");
        QCOMPARE(h->field("verifyCode")->text(), QString("123456"));
    }

    void refusedCodeKeepsTheStepTheQrAndTheCode_data() {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("shown");
        QTest::newRow("refused") << ScriptedReply::json(401,
                                                        jsonLiteral("{'error':'код просрочен'}"))
                                 << ">> КОД ПРОСРОЧЕН";
        // Unusable data is not announced as a success.
        QTest::newRow("data not a map")
            << ScriptedReply::json(200, "[1]") << ">> ОШИБКА СИНХРОНИЗАЦИИ";
    }
    void refusedCodeKeepsTheStepTheQrAndTheCode() {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, shown);
        reachQrStep();
        // Verification has a path of its own, so this reply does not disturb the one that
        // reachQrStep scripted for "/register".
        h->service->script("/register/verify", reply);
        h->type("verifyCode", "123456");
        h->pressStepButton();
        QTRY_VERIFY(!h->dialog->isLoading());
        QCOMPARE(h->dialog->currentStep(), AuthStep::registerQR);
        QCOMPARE(h->errorLine(), shown);
        QCOMPARE(h->field("verifyCode")->text(), QString("123456"));
        // The key from the first form is kept as well, although its field belongs to an earlier
        // step. It is emptied after a confirmed code has been stored, as
        // confirmedCodeLogsTheOperatorIn shows.
        QCOMPARE(h->field("securityKey")->text(), QString("key"));
        QVERIFY(!h->app->notice()->isVisible());
        QCOMPARE(h->dialog->findChild<QrCodeView *>()->text(), enrolmentLink);
        // Read once the dialog has settled on its new height (the error line made it grow); a
        // code that never becomes readable again fails here.
        QTRY_COMPARE(readQrCodes(qrPanel()->grab().toImage()), QStringList{enrolmentLink});
    }

    // The button stays and answers while a verification runs.
    void buttonStaysUsableWhileBusy() {
        reachQrStep();
        h->service->script("/register/verify", ScriptedReply::json(401, "{}", 300));
        h->type("verifyCode", "123456");
        h->pressStepButton();
        QVERIFY(h->dialog->isLoading());
        QVERIFY(!h->busyIndicator());
        h->pressStepButton();
        QTest::keyClick(h->edit("verifyCode"), Qt::Key_Return);
        // Two presses and one Return send three requests, each without waiting for the one before.
        // The log-in steps differ here: their button disappears, and Enter sends nothing while a
        // request runs.
        QTRY_COMPARE(h->service->requestsTo("/register/verify").size(), 3);
        QTRY_VERIFY(!h->dialog->isLoading());
    }

    void confirmedCodeLogsTheOperatorIn() {
        reachQrStep();
        h->service->script(
            "/register/verify",
            ScriptedReply::json(
                200, jsonLiteral("{'username':'neo','first_name':'thomas','token':'T-new'}")));
        h->type("verifyCode", "123456");
        // Started before the press, so the time measured includes the request, and the notice
        // appears somewhat after zero.
        QElapsedTimer clock;
        clock.start();
        h->pressStepButton();
        QTRY_VERIFY(h->console());
        QCOMPARE(AuthHarness::bodyOf(h->service->requestsTo("/register/verify").first()),
                 QJsonObject({{"login", "neo"}, {"code", "123456"}}));
        // The raw bytes add what the comparison above cannot see: login comes before code, whereas
        // QJsonObject would put code first.
        QCOMPARE(h->service->requestsTo("/register/verify").first().body,
                 jsonLiteral("{'login':'neo','code':'123456'}"));
        QCOMPARE(h->storedToken(), std::optional<QString>("T-new"));
        QCOMPARE(h->console()->profile().firstName, QString("THOMAS"));
        // The fields can still be read here because the dialog is fading out and has not been
        // destroyed yet. These checks therefore have to stay ahead of the wait for its
        // destruction.
        QCOMPARE(h->field("verifyCode")->text(), QString());
        QCOMPARE(h->field("securityKey")->text(), QString());
        QVERIFY(!h->app->modalDialog());

        NoticeBar *notice = h->app->notice();
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->text(), QString("СИНХРОНИЗАЦИЯ УСПЕШНА. ДОСТУП РАЗРЕШЕН."));
        QTRY_VERIFY_WITH_TIMEOUT(!h->dialog, 1000);
        // Waits for what is left of 3.5 seconds: if 700 ms have passed, it waits 2800 more. The
        // notice must still stand then, has to go within the next 1.5 seconds, and may not have
        // gone before 4 seconds in all.
        QTest::qWait(int(3500 - clock.elapsed())); // the notice stands for its time
        QVERIFY(notice->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!notice->isVisible(), 1500);
        QVERIFY(clock.elapsed() >= 4000);
    }

    // A confirmed code whose token the store refuses announces nothing and empties nothing: the
    // error line says why, the button stores the profile already received again (the service is
    // not asked a second time, it would refuse the code), and the link below it opens the
    // console for this run without a stored token.
    void refusedStoreIsSaidAndOffersAWayOn_data() {
        QTest::addColumn<bool>("retry"); // otherwise: on without storing
        QTest::newRow("retry") << true;
        QTest::newRow("on without storing") << false;
    }
    void refusedStoreIsSaidAndOffersAWayOn() {
        QFETCH(bool, retry);
        reachQrStep();
        // Set after the QR step has been reached; the verification that follows is what delivers a
        // token to store.
        h->store->failWrites = true;
        h->service->script(
            "/register/verify",
            ScriptedReply::json(200, jsonLiteral("{'username':'neo','token':'T-new'}")));
        h->type("verifyCode", "123456");
        h->pressStepButton();

        QTRY_COMPARE(h->errorLine(), QString(">> ХРАНИЛИЩЕ КЛЮЧЕЙ НЕДОСТУПНО"));
        QTRY_VERIFY(!h->dialog->isLoading());
        NoticeBar *notice = h->app->notice();
        // The announcement depends on the token being stored, not on the service's consent alone,
        // so nothing is shown yet.
        QVERIFY(!notice->isVisible());
        QCOMPARE(h->app->modalDialog(), h->dialog.data());
        QCOMPARE(h->dialog->currentStep(), AuthStep::registerQR);
        QCOMPARE(h->field("verifyCode")->text(), QString("123456"));
        QCOMPARE(h->field("securityKey")->text(), QString("key"));
        QCOMPARE(h->stepButton()->text(), QString("[ ПОВТОРИТЬ СОХРАНЕНИЕ ]"));
        TextLink *onward = h->link("continueLink");
        QVERIFY(onward && onward->isVisibleTo(h->dialog));
        QCOMPARE(onward->text(), QString("[ ВОЙТИ БЕЗ СОХРАНЕНИЯ ]"));
        QVERIFY(!h->storedToken());

        if (retry) {
            h->pressStepButton(); // the store still refuses
            QTRY_VERIFY(!h->dialog->isLoading());
            QCOMPARE(h->errorLine(), QString(">> ХРАНИЛИЩЕ КЛЮЧЕЙ НЕДОСТУПНО"));
            QVERIFY(!notice->isVisible());
            h->store->failWrites = false;
            // Return in the code field does the same as the renamed button. This time the store
            // accepts, and what the refusal held back now follows: the notice, the emptied fields
            // and the console.
            QTest::keyClick(h->edit("verifyCode"), Qt::Key_Return);
            QTRY_VERIFY(h->console());
            QCOMPARE(h->storedToken(), std::optional<QString>("T-new"));
            QVERIFY(notice->isVisible());
            QCOMPARE(notice->text(), QString("СИНХРОНИЗАЦИЯ УСПЕШНА. ДОСТУП РАЗРЕШЕН."));
            QCOMPARE(h->field("verifyCode")->text(), QString());
            QCOMPARE(h->field("securityKey")->text(), QString());
        } else {
            h->stepButton()->setFocus();
            QTest::keyClick(h->stepButton(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), onward);
            QTest::keyClick(onward, Qt::Key_Return);
            QTRY_VERIFY(h->console());
            QVERIFY(!h->storedToken());
        }
        QCOMPARE(h->console()->profile().username, QString("neo"));
        QVERIFY(!h->app->modalDialog());
        // A single verification was sent in either row, however often the button was pressed,
        // because the received profile is kept for the retry.
        QCOMPARE(h->service->requestsTo("/register/verify").size(), 1);
    }

    // Identifier and key go with the mode; the date error stays through both toggles.
    void toggleKeepsFieldsAndTheDateError() {
        QVERIFY(h->open());
        h->type("identifier", "neo");
        h->type("securityKey", "key");
        h->clickLink("toggleLink");
        QCOMPARE(h->field("identifier")->label(), QString("> NEW_IDENTIFIER:"));
        QCOMPARE(h->field("identifier")->text(), QString("neo"));
        QCOMPARE(h->field("securityKey")->text(), QString("key"));
        h->pressStepButton();
        QCOMPARE(h->field("birthDate")->errorText(), QString("ФОРМАТ: ДД.ММ.ГГГГ"));
        // Typed in the registration form, the "2" lands in the field that both modes share, so the
        // log-in step shows "neo2".
        h->type("identifier", "2");
        h->clickLink("toggleLink");
        QCOMPARE(h->dialog->currentStep(), AuthStep::loginCreds);
        QCOMPARE(h->field("identifier")->label(), QString("> IDENTIFIER:"));
        QCOMPARE(h->field("identifier")->text(), QString("neo2"));
        QVERIFY(!h->field("birthDate")->isVisibleTo(h->dialog));
        // The dialog keeps the date error while the date field is hidden, which is how it can show
        // it again after the second toggle.
        QCOMPARE(h->dialog->dateError(), std::optional<QString>("ФОРМАТ: ДД.ММ.ГГГГ"));
        h->clickLink("toggleLink");
        QCOMPARE(h->field("birthDate")->errorText(), QString("ФОРМАТ: ДД.ММ.ГГГГ"));
        QVERIFY(h->field("birthDate")->isVisibleTo(h->dialog));
    }
};

// Brings up a QApplication and runs the slots. The moc output has to follow here because the test
// class is defined in this source file.
QTEST_MAIN(TestAuthRegister)
#include "tst_auth_register.moc"
