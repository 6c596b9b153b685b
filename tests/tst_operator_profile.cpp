/*
 * Checks how a JSON object from the service becomes a console profile, and how the profile's level
 * text becomes a number. The mapping rows feed one object and one name form to
 * consoleProfileFrom(), which returns an empty optional when the object can't open a console. The
 * level rows go to userLevelFrom() alone, where 0 also stands for text that isn't a whole number.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "json_literal.h"

#include "services/operator_profile.h"

class TestOperatorProfile : public QObject {
    Q_OBJECT

private slots:
    void mapsProfile_data() {
        QTest::addColumn<QByteArray>("json");
        // The enum travels through the table as an int and is cast back in mapsProfile(), which
        // spares it a metatype declaration.
        QTest::addColumn<int>("form");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QStringList>("expected"); // username, level, first, last, avatar|-
        QTest::addColumn<bool>("legalAccepted");

        const int asReceived = int(NameForm::asReceived), upper = int(NameForm::upperCased);
        QTest::newRow("full, as received")
            << jsonLiteral("{'username':'neo','level':3,'first_name':'Thomas','last_name':'"
                           "Anderson','avatar':'https://a/b.png','legal_accepted':true}")
            << asReceived << true
            << QStringList{"neo", "3", "Thomas", "Anderson", "https://a/b.png"} << true;
        // The level may come as a number or as text, and both end up as text. Upper-casing has to
        // work on Cyrillic as well as Latin letters.
        QTest::newRow("full, upper-cased")
            << jsonLiteral(
                   "{'username':'neo','level':'4','first_name':'Томас','last_name':'anderson'}")
            << upper << true << QStringList{"neo", "4", "ТОМАС", "ANDERSON", "-"} << false;
        // A null value counts like a missing one: first_name is null and last_name is absent, yet
        // both get their default.
        QTest::newRow("defaults") << jsonLiteral(
                                         "{'username':'neo','level':null,'first_name':null}")
                                  << asReceived << true
                                  << QStringList{"neo", "0", "UNKNOWN", "AGENT", "-"} << false;
        QTest::newRow("legal_accepted as text is not acceptance")
            << jsonLiteral("{'username':'neo','legal_accepted':'true'}") << upper << true
            << QStringList{"neo", "0", "UNKNOWN", "AGENT", "-"} << false;
        QTest::newRow("fractional level stays fractional")
            << jsonLiteral("{'username':'neo','level':5.5}") << upper << true
            << QStringList{"neo", "5.5", "UNKNOWN", "AGENT", "-"} << false;
        // In the upper-cased form a value that isn't text is turned into text first: 7 gives "7",
        // and an object gives its JSON with the key upper-cased too.
        QTest::newRow("numeric name upper-cased as text")
            << jsonLiteral("{'username':'neo','first_name':7,'last_name':{'a':1}}") << upper << true
            << QStringList{"neo", "0", "7", jsonLiteral("{'A':1}"), "-"} << false;
        QTest::newRow("no username")
            << jsonLiteral("{'first_name':'A'}") << upper << false << QStringList{} << false;
        QTest::newRow("username not text")
            << jsonLiteral("{'username':42}") << upper << false << QStringList{} << false;
        // The same kind of value that the upper-cased form accepts as text refuses the whole
        // profile in the as-received form.
        QTest::newRow("name not text at start-up")
            << jsonLiteral("{'username':'neo','first_name':{'x':1}}") << asReceived << false
            << QStringList{} << false;
    }
    void mapsProfile() {
        QFETCH(QByteArray, json);
        QFETCH(int, form);
        QFETCH(bool, opens);
        QFETCH(QStringList, expected);
        QFETCH(bool, legalAccepted);

        const auto profile =
            consoleProfileFrom(QJsonDocument::fromJson(json).object(), NameForm(form));
        QCOMPARE(profile.has_value(), opens);
        // A refused profile has no value to read, so the expected list of such rows is never
        // compared.
        if (!opens)
            return;
        QCOMPARE(QStringList({profile->username, profile->level, profile->firstName,
                              profile->lastName, profile->avatar.value_or("-")}),
                 expected);
        QCOMPARE(profile->legalAccepted, legalAccepted);
    }

    void readsUserLevel_data() {
        QTest::addColumn<QString>("level");
        QTest::addColumn<int>("expected");
        QTest::newRow("plain") << "5" << 5;
        QTest::newRow("blanks around") << " 3 " << 3;
        QTest::newRow("signed") << "+2" << 2;
        // A negative level is kept, so 0 is the answer for unreadable text and not a lower limit.
        QTest::newRow("negative") << "-1" << -1;
        QTest::newRow("letters") << "abc" << 0;
        QTest::newRow("fraction") << "5.0" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("inner blank") << "1 2" << 0;
        // Twenty digits don't fit an int; the result is 0, neither a wrapped nor a clamped number.
        QTest::newRow("too large") << "99999999999999999999" << 0;
        QTest::newRow("hex") << "0x10" << 0;
    }
    void readsUserLevel() {
        QFETCH(QString, level);
        QFETCH(int, expected);
        QCOMPARE(userLevelFrom(level), expected);
    }
};

QTEST_GUILESS_MAIN(TestOperatorProfile)
#include "tst_operator_profile.moc"
