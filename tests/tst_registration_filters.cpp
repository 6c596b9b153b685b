/*
 * Checks the rules behind the registration fields: the two filters that rewrite a field's text on
 * each edit, and the age check on the finished birth date. A filter takes the previous and the
 * proposed text and returns what the field shows, so typed() can replay keystrokes by feeding each
 * result back in. The age check first rolls impossible dates over to real ones, which rollsOver()
 * tests alone and ageCheck() tests through the refusals.
 */
#include <QTest>

#include "core/age_check.h"
#include "core/input_filter.h"
#include "core/registration_formatters.h"

namespace {

// What a field shows after each keystroke, each edit filtered from the value before it.
QStringList typed(const InputFilter &filter, const QString &keys) {
    QStringList shown;
    QString value;
    for (const QChar key : keys) {
        // The key is added to the filtered value, not to the raw keys, so characters the filter
        // inserted, such as a dot or "@", are part of the next input.
        value = filter(value, value + key);
        shown << value;
    }
    return shown;
}

} // namespace

class TestRegistrationFilters : public QObject {
    Q_OBJECT

private slots:
    void dateFormatterWhileTyping() {
        // A dot appears only together with the digit after it: "12" stays bare and the next 0
        // makes "12.0".
        QCOMPARE(typed(DateFormatter(), "12031990"),
                 (QStringList{"1", "12", "12.0", "12.03", "12.03.1", "12.03.19", "12.03.199",
                              "12.03.1990"}));
    }

    void dateFormatter_data() {
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("shown");
        // The dot left behind goes along with the digit. If "12" were shown as "12." again,
        // backspace could never get past the dot.
        QTest::newRow("last digit deleted") << "12.0"
                                            << "12."
                                            << "12";
        // The digits are still 1203, so the dot is put back and the edit has no effect.
        QTest::newRow("dot deleted") << "12.03"
                                     << "1203"
                                     << "12.03";
        QTest::newRow("hyphenated paste") << ""
                                          << "12-03-1990"
                                          << "12.03.1990";
        QTest::newRow("ninth digit") << "12.03.1990"
                                     << "12.03.19901"
                                     << "12.03.1990";
        // Blanks are dropped before the length is cut: of the ten digits 1203199055 the first
        // eight remain.
        QTest::newRow("long paste") << ""
                                    << "1 2 0 3 1 9 9 0 5 5"
                                    << "12.03.1990";
        QTest::newRow("letters") << "12"
                                 << "12a"
                                 << "12";
        // These are Arabic-Indic digits. QChar::isDigit() would accept them, so the filter has to
        // test for 0 to 9 alone.
        QTest::newRow("other digits") << ""
                                      << "١٢٣"
                                      << "";
        QTest::newRow("everything deleted") << "1"
                                            << ""
                                            << "";
        QTest::newRow("lone surrogate") << "" << QString(QChar(0xDC00)) + "1203"
                                        << "12.03";
    }
    void dateFormatter() {
        QFETCH(QString, previous);
        QFETCH(QString, proposed);
        QFETCH(QString, shown);
        QCOMPARE(DateFormatter()(previous, proposed), shown);
    }

    void telegramFormatterWhileTyping() {
        QCOMPARE(typed(TelegramFormatter(), "neo_1"),
                 (QStringList{"@n", "@ne", "@neo", "@neo_", "@neo_1"}));
        // A typed "@" is taken as the prefix and isn't doubled.
        QCOMPARE(typed(TelegramFormatter(), "@neo"), (QStringList{"@", "@n", "@ne", "@neo"}));
    }

    void telegramFormatter_data() {
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("first character") << ""
                                         << "a"
                                         << "@a";
        QTest::newRow("Cyrillic") << "@neo"
                                  << "@neoнео"
                                  << "@neo";
        // The prefix stays even when no character survives, so an edited field shows at least "@".
        QTest::newRow("Cyrillic only") << ""
                                       << "нео"
                                       << "@";
        // Unwanted characters are removed from the middle and the rest closes up, rather than the
        // text being cut at the first of them.
        QTest::newRow("blank and dot") << "@a"
                                       << "@a b.c"
                                       << "@abc";
        QTest::newRow("second @") << "@a"
                                  << "@a@"
                                  << "@a";
        QTest::newRow("paste with @") << ""
                                      << "@@neo"
                                      << "@neo";
        QTest::newRow("everything deleted") << "@neo"
                                            << ""
                                            << "@";
        QTest::newRow("@ deleted") << "@neo"
                                   << "neo"
                                   << "@neo";
        QTest::newRow("no length limit") << "" << QString(100, u'x') << "@" + QString(100, u'x');
        QTest::newRow("lone surrogate") << ""
                                        << "ne" + QString(QChar(0xD800)) + "o"
                                        << "@neo";
    }
    void telegramFormatter() {
        QFETCH(QString, previous);
        QFETCH(QString, proposed);
        QFETCH(QString, shown);
        QCOMPARE(TelegramFormatter()(previous, proposed), shown);
    }

    void rollsOver_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<QDate>("date");
        QTest::newRow("31.02 common year") << 2010 << 2 << 31 << QDate(2010, 3, 3);
        QTest::newRow("31.02 leap year") << 2008 << 2 << 31 << QDate(2008, 3, 2);
        // Month 0 of 2010 is December 2009, and day 0 is the day before its first, which gives 30
        // November.
        QTest::newRow("00.00") << 2010 << 0 << 0 << QDate(2009, 11, 30);
        QTest::newRow("31 in a 30-day month") << 2010 << 4 << 31 << QDate(2010, 5, 1);
        QTest::newRow("29.02 common year") << 2011 << 2 << 29 << QDate(2011, 3, 1);
        QTest::newRow("month 13") << 2010 << 13 << 1 << QDate(2011, 1, 1);
        // Month 99 is eight years and three months, so March 2008. Day 99 then passes the 31 days
        // of March and the 30 and 31 of April and May, 92 in all, and lands on 7 June.
        QTest::newRow("99.99") << 2000 << 99 << 99 << QDate(2008, 6, 7);
    }
    void rollsOver() {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(QDate, date);
        const AgeCheck::CalendarDay expected{date.year(), date.month(), date.day()};
        QCOMPARE(AgeCheck::rolledOver(year, month, day), expected);
    }

    // QDate has no year 0, so these cases can't go into the table above and compare calendar days
    // directly. Year 0 counts as a leap year here, so 29 February stays as it is.
    void yearZeroRollsIntoTheYearBefore() {
        QCOMPARE(AgeCheck::rolledOver(0, 0, 0), (AgeCheck::CalendarDay{-1, 11, 30}));
        QCOMPARE(AgeCheck::rolledOver(0, 2, 29), (AgeCheck::CalendarDay{0, 2, 29}));
    }

    void ageCheck_data() {
        QTest::addColumn<QString>("birthDate");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("refusal"); // "" when the date passes
        // A fixed day instead of the current one keeps the boundary rows true whenever the test
        // runs.
        const QDate today(2026, 5, 14);
        QTest::newRow("exactly 16 today") << "14.05.2010" << today << "";
        QTest::newRow("16 tomorrow") << "15.05.2010" << today << AgeCheck::tooYoung;
        // The day, 13, is before today's 14 but the month is later, so this row fails if days are
        // compared without regard to months.
        QTest::newRow("16 next month") << "13.06.2010" << today << AgeCheck::tooYoung;
        QTest::newRow("long ago") << "01.01.1950" << today << "";
        QTest::newRow("in the future") << "01.01.2030" << today << AgeCheck::tooYoung;
        QTest::newRow("year 0000") << "01.01.0000" << today << "";
        QTest::newRow("29.02 born, common year today")
            << "29.02.2008" << QDate(2024, 2, 28) << AgeCheck::tooYoung;
        // 2010 has no 31 February, so the date counts as 3 March 2010 and the sixteenth birthday
        // is 3 March 2026. This row asks one day before it, and the next one on the day itself.
        QTest::newRow("31.02 is 3 March, 16 tomorrow")
            << "31.02.2010" << QDate(2026, 3, 2) << AgeCheck::tooYoung;
        QTest::newRow("31.02 is 3 March, 16 today") << "31.02.2010" << QDate(2026, 3, 3) << "";
        QTest::newRow("31.02 of a leap year is 2 March") << "31.02.2008" << QDate(2024, 3, 2) << "";
        // The date rolls back to 30 November 2009, so sixteen years are complete on 30 November
        // 2025, although the text names 2010.
        QTest::newRow("00.00 is 30 November before, 16 tomorrow")
            << "00.00.2010" << QDate(2025, 11, 29) << AgeCheck::tooYoung;
        QTest::newRow("00.00 is 30 November before, 16 today")
            << "00.00.2010" << QDate(2025, 11, 30) << "";
        QTest::newRow("empty") << "" << today << AgeCheck::badFormat;
        // Nine characters here and eleven in the next row are both a wrong format: the text has to
        // be exactly ten long before its parts are read.
        QTest::newRow("short") << "12.03.199" << today << AgeCheck::badFormat;
        QTest::newRow("long") << "12.03.19900" << today << AgeCheck::badFormat;
        // Only the length and the digit positions count, so any character may stand where the dots
        // belong.
        QTest::newRow("separators not read") << "14x05y2010" << today << "";
        QTest::newRow("not digits") << "ab.cd.efgh" << today << AgeCheck::unreadable;
        // The length is right, but "-1" must not be read as a negative day, which a plain
        // conversion to int would do.
        QTest::newRow("signed day") << "-1.05.2000" << today << AgeCheck::unreadable;
    }
    void ageCheck() {
        QFETCH(QString, birthDate);
        QFETCH(QDate, today);
        QFETCH(QString, refusal);
        // No refusal is an empty optional, which value_or() turns into the empty text of the
        // passing rows.
        QCOMPARE(AgeCheck::refusal(birthDate, today).value_or(QString()), refusal);
    }
};

QTEST_GUILESS_MAIN(TestRegistrationFilters)
#include "tst_registration_filters.moc"
