// The input filters: pure functions of the previous and the proposed value.
#include <QTest>

#include "core/input_filter.h"

// Checks the input filters by value: a filter is called directly with a previous and a proposed
// text, and the text it returns is compared with the one expected. Each _data method builds the
// table for the test that shares its name, and QtTest runs that test once per row. The names and
// types fetched in a test have to match the columns its table declares. Two tests take one filter
// at a time, and the third chains them through applyInputFilters.
Q_DECLARE_METATYPE(InputFilter)

class TestInputFilter : public QObject {
    Q_OBJECT
private slots:
    void digitsOnlyKeepsAsciiDigits_data();
    void digitsOnlyKeepsAsciiDigits();
    void maxLengthLimits_data();
    void maxLengthLimits();
    void filtersRunInListOrder_data();
    void filtersRunInListOrder();
};

void TestInputFilter::digitsOnlyKeepsAsciiDigits_data() {
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("digits") << "0123456789"
                            << "0123456789";
    QTest::newRow("mixed") << "1a2 b3-4"
                           << "1234";
    QTest::newRow("letters only") << "abc"
                                  << "";
    // The Arabic-Indic digits and the full-width five count as digits in Unicode, so a filter
    // built on QChar::isDigit would keep them. Of these five characters only the plain 4 may stay.
    QTest::newRow("other scripts' digits") << QStringLiteral("١٢٣4５") << "4";
    // The emoji is two UTF-16 units, and both halves have to go.
    QTest::newRow("emoji") << QStringLiteral("7🔥8") << "78";
}

void TestInputFilter::digitsOnlyKeepsAsciiDigits() {
    QFETCH(QString, proposed);
    QFETCH(QString, expected);
    // No row expects "99", so a filter that fell back to the previous value would fail here.
    QCOMPARE(digitsOnly(QStringLiteral("99"), proposed), expected);
}

void TestInputFilter::maxLengthLimits_data() {
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QString>("previous");
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("under") << 6 << "12"
                           << "123"
                           << "123";
    QTest::newRow("at the limit") << 6 << "12345"
                                  << "123456"
                                  << "123456";
    QTest::newRow("typing into a full field keeps it") << 6 << "123456"
                                                       << "1234567"
                                                       << "123456";
    // Cutting the proposed text to six would give "129345" and push the last digit out. A field
    // that is already full therefore gets its previous text back.
    QTest::newRow("typing in the middle of a full field") << 6 << "123456"
                                                          << "1293456"
                                                          << "123456";
    // The previous text has room left, so this time the first six of the eight characters are
    // kept.
    QTest::newRow("paste into a shorter field is cut") << 6 << "12"
                                                       << "12345678"
                                                       << "123456";
    QTest::newRow("deleting") << 6 << "123456"
                              << "12345"
                              << "12345";
    // Each of these emoji takes two UTF-16 units: the proposed text has a QString size of 8, the
    // expected one a size of 6, for a limit of 3.
    QTest::newRow("emoji count as one character")
        << 3 << "" << QStringLiteral("🔥🔥🔥🔥") << QStringLiteral("🔥🔥🔥");
    // The thumb and its skin tone are two code points that show as one character. Counting code
    // points would stop after the thumb and lose the tone.
    QTest::newRow("a cut never splits an emoji")
        << 2 << "" << QStringLiteral("a👍🏽b") << QStringLiteral("a👍🏽");
    QTest::newRow("zero") << 0 << ""
                          << "a"
                          << "";
}

void TestInputFilter::maxLengthLimits() {
    QFETCH(int, maximum);
    QFETCH(QString, previous);
    QFETCH(QString, proposed);
    QFETCH(QString, expected);
    QCOMPARE(maxLength(maximum)(previous, proposed), expected);
}

void TestInputFilter::filtersRunInListOrder_data() {
    QTest::addColumn<InputFilterList>("filters");
    QTest::addColumn<QString>("previous");
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("expected");
    const InputFilterList digitsThenSix{digitsOnly, maxLength(6)};
    const InputFilterList sixThenDigits{maxLength(6), digitsOnly};
    QTest::newRow("digits then 6: letters never count") << digitsThenSix << ""
                                                        << "ab1234567"
                                                        << "123456";
    // The cut comes first and leaves "ab1234", from which the digits filter then takes the two
    // letters.
    QTest::newRow("6 then digits: letters take places") << sixThenDigits << ""
                                                        << "ab1234567"
                                                        << "1234";
    // The letter is gone before the length is looked at, so the second filter sees exactly six
    // characters.
    QTest::newRow("digits then 6: a letter typed into a full field") << digitsThenSix << "123456"
                                                                     << "123456x"
                                                                     << "123456";
    QTest::newRow("none") << InputFilterList{} << "a"
                          << "ab"
                          << "ab";
}

void TestInputFilter::filtersRunInListOrder() {
    QFETCH(InputFilterList, filters);
    QFETCH(QString, previous);
    QFETCH(QString, proposed);
    QFETCH(QString, expected);
    QCOMPARE(applyInputFilters(filters, previous, proposed), expected);
}

// No application object is created, as the filters need no event loop.
QTEST_APPLESS_MAIN(TestInputFilter)
#include "tst_input_filter.moc"
