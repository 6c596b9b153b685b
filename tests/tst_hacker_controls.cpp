// The kit's form controls on grabbed pictures: HackerInput and HackerButton.
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>

#include "app/drovik_app.h"
#include "kit/hacker_button.h"
#include "kit/hacker_input.h"
#include "kit/theme.h"
#include "pixel_probe.h"
#include "test_column.h"

using namespace PixelProbe;

namespace {

// The rectangle of the field's box inside the input.
QRect fieldBox(HackerInput *input) {
    // The box is found as the line edit's direct parent, so these tests rely on no other widget
    // coming between the two. mapTo turns the frame's own origin into the input's coordinates, the
    // ones in which the grabbed pictures are read.
    QWidget *frame = input->lineEdit()->parentWidget();
    return QRect(frame->mapTo(input, QPoint()), frame->size());
}

// The colour of the left border, half-way down the box.
QColor borderColor(HackerInput *input) {
    const QRect box = fieldBox(input);
    // Half the height keeps the sample clear of the corners. The picture is laid over the screen
    // colour, so a translucent border reads as the mixed colour, not as its pure one.
    return grab(input, Theme::screenBlack).pixelColor(box.left(), box.center().y());
}

// Compares the proportions between the channels and ignores brightness. Each colour is divided by
// its largest channel: (2, 79, 79) becomes about (0.03, 1, 1) and so matches (0, 255, 255). Alpha
// plays no part.
bool sameHue(QColor c, QColor target) {
    // The 1 in the list keeps pure black from dividing by zero.
    const auto scale = [](QColor x) { return std::max({x.red(), x.green(), x.blue(), 1}); };
    const double a = scale(c), b = scale(target);
    return std::abs(c.red() / a - target.red() / b) < 0.12 &&
           std::abs(c.green() / a - target.green() / b) < 0.12 &&
           std::abs(c.blue() / a - target.blue() / b) < 0.12;
}

} // namespace

// Qt Test runs the private slots in turn; a slot ending in _data supplies the rows for the test of
// the same name. Each test builds its own widgets, so the tests share nothing here but the theme.
class TestHackerControls : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test, so the theme is in place before any control is built or
    // measured.
    void initTestCase() { DrovikApp::applyTheme(); }

    void inputBorders_data();
    void inputBorders();
    void inputErrorTextAtTheRight();
    void inputHintUntilFirstCharacter();
    void inputMask();
    void inputFiltersOnEveryEdit_data();
    void inputFiltersOnEveryEdit();
    void inputTextFromCodeIsNotFiltered();

    void buttonWidths_data();
    void buttonWidths();
    void buttonOutlineAndCaption();
    void buttonLongCaptionWraps();
    void buttonActivatesOnce();
};

void TestHackerControls::inputBorders_data() {
    QTest::addColumn<bool>("focused");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QColor>("expected"); // over the screen background
    // Written out as the finished mix, because the test reads the translucent border after it has
    // been laid over the background.
    const QColor faintCyan = QColor(2, 79, 79);
    QTest::newRow("idle: accent at 30%") << false << QString() << faintCyan;
    QTest::newRow("focused: accent") << true << QString() << Theme::cyan;
    QTest::newRow("error: red") << false << QStringLiteral("ОШИБКА") << Theme::alarmRed;
    // The error decides the colour even with focus, while focus still decides the thickness, which
    // the test checks separately.
    QTest::newRow("error and focused: red") << true << QStringLiteral("ОШИБКА") << Theme::alarmRed;
}

void TestHackerControls::inputBorders() {
    QFETCH(bool, focused);
    QFETCH(QString, error);
    QFETCH(QColor, expected);
    auto *input = new HackerInput(QStringLiteral("> IDENTIFIER:"), Theme::cyan);
    // A second field gives the focus somewhere else to go, so the unfocused rows are tested in an
    // active window with the input really without focus.
    auto *other = new QLineEdit;
    TestColumn column(460, input);
    column.layout->insertWidget(1, other);
    QVERIFY(QTest::qWaitForWindowActive(&column.window));
    input->setErrorText(error);
    (focused ? input->lineEdit() : other)->setFocus();
    // Retries while events are processed, since the focus may not have settled right after
    // setFocus().
    QTRY_COMPARE(input->lineEdit()->hasFocus(), focused);

    const QColor border = borderColor(input);
    QVERIFY2(near(expected, 12)(border), qPrintable(border.name()));
    // The focused border is thicker: its second pixel column carries the colour too.
    const QRect box = fieldBox(input);
    const QColor inner =
        grab(input, Theme::screenBlack).pixelColor(box.left() + 1, box.center().y());
    // Compared with the flag, this checks both ways: the focused rows need the colour here and the
    // others must not have it. The brightness limit is needed because sameHue would accept a
    // nearly black pixel such as (0, 20, 20) as cyan.
    QCOMPARE(sameHue(inner, expected) && inner.value() > 60, focused);
}

void TestHackerControls::inputErrorTextAtTheRight() {
    auto *input = new HackerInput(QStringLiteral("> ДАТА РОЖДЕНИЯ:"), Theme::cyan);
    TestColumn column(460, input);
    input->setErrorText(QStringLiteral("ФОРМАТ: ДД.ММ.ГГГГ"));
    QVERIFY(QTest::qWaitForWindowExposed(&column.window));

    const QImage image = grab(input);
    // The strip stops 5 pixels above the box, so the border, red while an error is set, can't be
    // counted as error text.
    const QRect header(0, 0, input->width(), fieldBox(input).top() - 5);
    const QRect redInk = boundsWhere(image, reddish, header);
    const QRect cyanInk = boundsWhere(
        image, [](QColor c) { return c.alpha() > 0 && sameHue(c, Theme::cyan); }, header);
    QVERIFY(!redInk.isEmpty());
    // right() is the last column inside the rectangle, hence the - 1. In an input 460 wide the ink
    // must reach column 456 or beyond.
    QVERIFY(input->width() - 1 - redInk.right() <= 3); // at the right end
    QVERIFY(cyanInk.left() <= 2);                      // the label at the left end
    QVERIFY(cyanInk.right() < redInk.left());
    QVERIFY(redInk.height() < cyanInk.height()); // size 10 against 12
    // Nothing red under the field.
    QVERIFY(
        boundsWhere(image, reddish, QRect(0, fieldBox(input).bottom() + 1, 460, 100)).isEmpty());

    input->setErrorText({});
    const QImage cleared = grab(input);
    // Searches the whole picture, not just the header, so the border must have lost its red as
    // well.
    QVERIFY(boundsWhere(cleared, reddish).isEmpty());
}

void TestHackerControls::inputHintUntilFirstCharacter() {
    auto *input = new HackerInput(QStringLiteral("> CODE:"), Theme::amber);
    TestColumn column(460, input);
    input->setHint(QStringLiteral("123456"));
    QVERIFY(QTest::qWaitForWindowActive(&column.window));
    // The field, reachable with Tab, takes the focus with its window; the hint is judged
    // without the cursor in front of it.
    input->lineEdit()->clearFocus();
    // Cutting 15 pixels off each side leaves the border out. The same rectangle serves all the
    // pictures of this input, so their ink widths can be compared.
    const QRect text = fieldBox(input).adjusted(15, 15, -15, -15);

    const QImage hinted = grab(input, Qt::black);
    const QRect hintInk = boundsWhere(
        hinted, [](QColor c) { return c.red() > 40; }, text);
    QVERIFY(hintInk.width() > 40); // six characters
    // At 30%: the brightest hint pixel is about 0.3 of amber's red.
    const int hintRed = maxChannel(hinted, text, 0);
    // Full red at 30% over black gives 255 * 0.3, about 77. The range leaves room for rendering
    // but rejects a hint drawn at full strength.
    QVERIFY2(hintRed > 60 && hintRed < 95, qPrintable(QString::number(hintRed)));

    input->lineEdit()->setFocus();
    QTest::keyClick(input->lineEdit(), Qt::Key_7);
    const QImage typed = grab(input, Qt::black);
    QCOMPARE(maxChannel(typed, text, 0), 255);
    // Only the one typed character remains; the hint is gone.
    const QRect typedInk = boundsWhere(
        typed, [](QColor c) { return c.red() > 40; }, text);
    // The field has the focus here, so the limit of a third leaves some room for a cursor beside
    // the character. A hint still painted would keep the width near that of six characters.
    QVERIFY(typedInk.width() < hintInk.width() / 3);

    // clear() empties the field without a key press, so the hint has to follow the text itself and
    // not the keyboard.
    input->lineEdit()->clear();
    input->lineEdit()->clearFocus();
    const QImage emptyAgain = grab(input, Qt::black);
    QVERIFY(boundsWhere(
                emptyAgain, [](QColor c) { return c.red() > 40; }, text)
                .width() > 40);

    // An input that was never given a hint must leave its empty field blank.
    auto *bare = new HackerInput(QStringLiteral("> CODE:"), Theme::amber);
    TestColumn other(460, bare);
    QVERIFY(QTest::qWaitForWindowActive(&other.window));
    bare->lineEdit()->clearFocus();
    QVERIFY(boundsWhere(
                grab(bare, Qt::black), [](QColor c) { return c.red() > 40; },
                fieldBox(bare).adjusted(15, 15, -15, -15))
                .isEmpty());
}

void TestHackerControls::inputMask() {
    auto *input = new HackerInput(QStringLiteral("> SECURITY KEY:"), Theme::cyan);
    TestColumn column(460, input);
    input->setPassword(true);
    QVERIFY(QTest::qWaitForWindowActive(&column.window));
    input->lineEdit()->setFocus();
    QTest::keyClicks(input->lineEdit(), QStringLiteral("s3cr#t"));
    QCOMPARE(input->text(), QStringLiteral("s3cr#t"));
    // One bullet for each of the six characters. Only the display is masked; text() above still
    // returns what was typed.
    QCOMPARE(input->lineEdit()->displayText(), QString(6, QChar(0x2022)));
    QCOMPARE(input->label(), QStringLiteral("> SECURITY KEY:"));
    QCOMPARE(input->lineEdit()->accessibleName(), QStringLiteral("> SECURITY KEY:"));
    // Lifting the mask must show the text already entered, not clear it.
    input->setPassword(false);
    QCOMPARE(input->lineEdit()->displayText(), QStringLiteral("s3cr#t"));
}

void TestHackerControls::inputFiltersOnEveryEdit_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("expected");
    // Each letter is dropped as it comes and takes up no place, so the digits 1 to 6 fill the
    // field and the 7 is over the limit.
    QTest::newRow("letters never count") << "1a2b3c4d5e6f7"
                                         << ""
                                         << "123456";
    QTest::newRow("only letters") << "abcdefgh"
                                  << ""
                                  << "";
    // The digits filter has to come before the limit: "12345678" is then cut to "123456". Cutting
    // the raw text to six first would leave "xx12-3", and so only "123".
    QTest::newRow("paste past the limit") << ""
                                          << "xx12-34-56-78"
                                          << "123456";
    QTest::newRow("paste into a full field") << "123456"
                                             << "9"
                                             << "123456";
}

void TestHackerControls::inputFiltersOnEveryEdit() {
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, expected);
    auto *input = new HackerInput(QStringLiteral("> CODE:"), Theme::amber);
    input->setFilters({digitsOnly, maxLength(6)});
    TestColumn column(460, input);
    QVERIFY(QTest::qWaitForWindowActive(&column.window));
    input->lineEdit()->setFocus();
    QSignalSpy edits(input, &HackerInput::textEdited);
    QSignalSpy changes(input->lineEdit(), &QLineEdit::textChanged);

    QTest::keyClicks(input->lineEdit(), typed);
    // insert() puts the whole string in at the cursor in one edit, as a paste does, without
    // touching the clipboard.
    if (!pasted.isEmpty())
        input->lineEdit()->insert(pasted);
    QCOMPARE(input->text(), expected);
    // last() needs at least one entry, so textEdited has to be emitted even in the row where the
    // filters drop every letter.
    QCOMPARE(edits.last().at(0).toString(), expected);
    QCOMPARE(input->lineEdit()->cursorPosition(), expected.size());
    // Not even the line edit's own signal ever carried an unfiltered value.
    for (const QList<QVariant> &change : changes) {
        const QString value = change.at(0).toString();
        // digitsOnly is called here as a plain function: a value it returns unchanged held nothing
        // but digits.
        QVERIFY2(value.size() <= 6 && digitsOnly({}, value) == value, qPrintable(value));
    }
}

void TestHackerControls::inputTextFromCodeIsNotFiltered() {
    auto *input = new HackerInput(QStringLiteral("> CODE:"), Theme::amber);
    input->setFilters({digitsOnly, maxLength(6)});
    TestColumn column(460, input);
    QVERIFY(QTest::qWaitForWindowActive(&column.window));
    // Eight characters with a letter among them break both filters, yet must be kept as they are.
    input->setText(QStringLiteral("x1234567"));
    QCOMPARE(input->text(), QStringLiteral("x1234567"));
    input->setText(QStringLiteral("12"));
    input->lineEdit()->setFocus();
    // Puts the cursor between the 1 and the 2. The "x" is dropped and the cursor must return to 1;
    // if it jumped to the end, the "9" would give "129".
    input->lineEdit()->setCursorPosition(1);
    QTest::keyClicks(input->lineEdit(), QStringLiteral("x9"));
    // The filters started from the value set in code, and the cursor stayed after the "9".
    QCOMPARE(input->text(), QStringLiteral("192"));
    QCOMPARE(input->lineEdit()->cursorPosition(), 2);
}

void TestHackerControls::buttonWidths_data() {
    QTest::addColumn<std::optional<double>>("width");
    QTest::addColumn<int>("expected"); // -1: the caption plus 40
    // An infinite width means filling the column, which is 466 wide in the test.
    QTest::newRow("infinity in 466") << std::optional<double>(HackerButton::infinity) << 466;
    QTest::newRow("fixed 300") << std::optional<double>(300) << 300;
    QTest::newRow("absent") << std::optional<double>() << -1;
}

void TestHackerControls::buttonWidths() {
    QFETCH(std::optional<double>, width);
    QFETCH(int, expected);
    const QString caption = QStringLiteral("[ ИНИЦИАЛИЗАЦИЯ ]");
    auto *button = new HackerButton(caption, Theme::cyan, width);
    TestColumn column(466, button);
    QVERIFY(QTest::qWaitForWindowExposed(&column.window));
    // Without a width the button fits its caption: the advance is rounded up and 20 is added on
    // each side, so an advance of 150.2 gives 191.
    if (expected < 0)
        expected =
            int(std::ceil(QFontMetricsF(HackerButton::captionFont()).horizontalAdvance(caption))) +
            40;
    QCOMPARE(button->width(), expected);
    // A button narrower than the column stays at its left edge.
    QCOMPARE(button->x(), 0);
    // The caption is centred: as much room left of its ink as right of it (letter spacing adds
    // 2 after the last letter).
    const QRect ink = boundsWhere(grab(button), painted, button->rect().adjusted(1, 1, -1, -1));
    const int left = ink.left();
    const int right = button->width() - 1 - ink.right();
    QVERIFY2(std::abs(left - right) <= 3, qPrintable(QStringLiteral("%1 %2").arg(left).arg(right)));
}

void TestHackerControls::buttonOutlineAndCaption() {
    auto *button = new HackerButton(QStringLiteral("[ ВОЙТИ ]"), Theme::amber);
    TestColumn column(466, button);
    QVERIFY(QTest::qWaitForWindowExposed(&column.window));
    // Grabbed without a background colour, so places the button doesn't paint keep alpha 0, which
    // the fill checks below depend on.
    const QImage image = grab(button);
    const QRect all = image.rect();
    const auto amber = near(Theme::amber, 2);
    // A 1 px border on all four sides, no fill inside it.
    QVERIFY(allWhere(image, QRect(0, 0, all.width(), 1), amber));
    QVERIFY(allWhere(image, QRect(0, all.height() - 1, all.width(), 1), amber));
    QVERIFY(allWhere(image, QRect(0, 0, 1, all.height()), amber));
    QVERIFY(allWhere(image, QRect(all.width() - 1, 0, 1, all.height()), amber));
    QCOMPARE(image.pixelColor(1, all.height() / 2).alpha(), 0);
    QCOMPARE(image.pixelColor(5, 5).alpha(), 0);
    // Padding 15 above and below one line of size 14.
    const QRect ink = boundsWhere(image, painted, all.adjusted(1, 1, -1, -1));
    QVERIFY(ink.top() >= 15 && all.height() - 1 - ink.bottom() >= 15);
    // The border lies within the padding and adds nothing to the height.
    QCOMPARE(button->height(), QFontMetrics(HackerButton::captionFont()).height() + 30);
}

void TestHackerControls::buttonLongCaptionWraps() {
    const QString caption = QStringLiteral("[ ПОДТВЕРДИТЬ ЦИФРОВУЮ СИГНАТУРУ ОПЕРАТОРА ]");
    auto *button = new HackerButton(caption, Theme::amber, 260);
    TestColumn column(466, button);
    QVERIFY(QTest::qWaitForWindowExposed(&column.window));
    const int line = QFontMetrics(HackerButton::captionFont()).height();
    // At least as many lines as the caption's width needs inside the padding (three with the
    // Linux face, whose metrics the look is drawn with).
    const int lines = int(std::ceil(
        QFontMetricsF(HackerButton::captionFont()).horizontalAdvance(caption) / (260 - 2 * 20)));
    // Guards the test itself: if the caption fitted on one line, the height check would prove
    // nothing about wrapping. The space inside is 260 - 40 = 220, so an advance of 500 would need
    // three lines.
    QVERIFY(lines >= 2);
    // Only a lower bound, since breaking between words can take more lines than the plain division
    // gives.
    QVERIFY2(button->height() >= lines * line + 30,
             qPrintable(QStringLiteral("%1 for %2 lines").arg(button->height()).arg(lines)));
    const QRect ink = boundsWhere(grab(button), painted, button->rect().adjusted(1, 1, -1, -1));
    QVERIFY(ink.left() >= 20 && ink.right() <= 260 - 20);
}

void TestHackerControls::buttonActivatesOnce() {
    auto *button = new HackerButton(QStringLiteral("[ ВОЙТИ ]"), Theme::cyan);
    TestColumn column(466, button);
    QVERIFY(QTest::qWaitForWindowActive(&column.window));
    QSignalSpy taps(button, &QAbstractButton::clicked);
    // The corner is far from the caption, so a click there counts only if the whole area reacts.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(2, 2)); // the whole rectangle
    QCOMPARE(taps.size(), 1);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    // The spy keeps counting across the steps, so 2 means that the space key added exactly one
    // click.
    QCOMPARE(taps.size(), 2);
    // This point is 5 pixels past the right edge, so the count must stay at 2.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() + 5, 2));
    QCOMPARE(taps.size(), 2);
}

// Supplies main() with the application object the widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestHackerControls)
#include "tst_hacker_controls.moc"
