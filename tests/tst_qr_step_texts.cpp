/*
 * Walks the dialog through a registration with a scripted service reply until the enrolment step,
 * then looks for fixed wordings among the texts on show. The harness is rebuilt for every data
 * row, so each wording is checked after a registration of its own.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "auth_harness.h"

class TestQrStepTexts : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthHarness> h;

    // A registration the service accepts, up to the enrolment step.
    void reachQrStep() {
        const QJsonObject data{{"totp_uri", "otpauth://totp/Drovik:neo?secret=JBFHX9CSUMMI2IFV"}};
        // The reply has to be in place before the button is pressed, since that press is what
        // sends the registration.
        h->service->script("/register", ScriptedReply::json(200, QJsonDocument(data).toJson()));
        QVERIFY(h->open());
        h->clickLink("toggleLink");
        QCOMPARE(h->dialog->currentStep(), AuthStep::registerInfo);
        h->type("identifier", "neo");
        h->field("firstName")->setText("Thomas");
        h->type("birthDate", "01011990");
        h->type("securityKey", "key");
        h->pressStepButton();
        // The step changes only after the reply has been handled, so this check keeps retrying
        // while events are processed.
        QTRY_COMPARE(h->dialog->currentStep(), AuthStep::registerQR);
    }

    QStringList shownTexts() const {
        QStringList texts;
        // Asks whether the label would show if the dialog did, which leaves out labels on hidden
        // parts without needing the dialog itself on screen.
        for (const QLabel *label : h->dialog->findChildren<QLabel *>())
            if (label->isVisibleTo(h->dialog))
                texts << label->text();
        if (const HackerButton *button = h->stepButton())
            texts << button->text();
        return texts;
    }

private slots:
    void init() { h = std::make_unique<AuthHarness>(); }
    void cleanup() { h.reset(); }

    void fixedTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("heading") << "ШАГ 2: КВАНТОВАЯ СИНХРОНИЗАЦИЯ";
        QTest::newRow("scan hint") << "СКАНИРУЙТЕ В GOOGLE AUTHENTICATOR";
        QTest::newRow("code prompt") << "> ВВЕДИТЕ ПОЛУЧЕННЫЙ КОД ДЛЯ АКТИВАЦИИ:";
        QTest::newRow("button") << "[ ПОДТВЕРДИТЬ И АКТИВИРОВАТЬ ]";
    }
    void fixedTexts() {
        QFETCH(QString, text);
        reachQrStep();
        const QStringList texts = shownTexts();
        QVERIFY2(texts.contains(text), qPrintable(texts.join(QStringLiteral(" | "))));
    }
};

QTEST_MAIN(TestQrStepTexts)
#include "tst_qr_step_texts.moc"
