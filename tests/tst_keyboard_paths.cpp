// The keyboard's way through the controls: Tab reaches every control of a screen, Space and Enter
// press it, Up and Down walk the console's menu; the focus mark shows for keyboard focus only; and
// every control carries the name a screen reader announces.
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <functional>

#include "auth_harness.h"
#include "console_harness.h"
#include "kit/icons.h"
#include "kit/sidebar_item.h"
#include "kit/theme.h"
#include "kit/title_bar.h"
#include "kit/window_control_buttons.h"
#include "pixel_probe.h"
#include "test_column.h"

using PixelProbe::boundsWhere;
using PixelProbe::grab;
using PixelProbe::near;

namespace {

using Factory = std::function<FocusableButton *()>;

// Counts only pixels that equal Theme::cyan exactly, so a blended edge pixel adds nothing. Each
// comparison adds 0 or 1, and a result of 0 means that no focus mark is drawn.
int cyanPixels(QWidget *widget) {
    const QImage shot = grab(widget);
    int count = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            count += shot.pixelColor(x, y) == Theme::cyan;
    return count;
}

// Presses Tab (or Backtab) where the keyboard's focus is now, or on the window when nothing has it.
void tab(QWidget *window, bool forward = true) {
    // The key goes to the focused widget first, as a real key press does. focusWidget() is null
    // when nothing has the focus, and the window then starts the chain.
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    QTest::keyClick(target, forward ? Qt::Key_Tab : Qt::Key_Backtab);
}

// Every widget that Tab brings the focus to, once round the window's focus chain.
QList<QWidget *> tabRound(QWidget *window) {
    // The round ends at the first widget met twice, or when nothing has the focus. With a chain A,
    // B, C and the focus on A, the list becomes B, C, A, and the next B stops it, so the starting
    // widget is included too.
    QList<QWidget *> seen;
    // The bound keeps a focus chain that never repeats a widget from running on for ever; a window
    // with more than 200 stops would be cut short here.
    for (int i = 0; i < 200; ++i) {
        tab(window);
        QWidget *now = QApplication::focusWidget();
        if (!now || seen.contains(now))
            break;
        seen << now;
    }
    return seen;
}

// The controls a screen reader finds actionable in the window, as the window shows them now.
QList<QWidget *> actionableWidgets(QWidget *window) {
    // isVisibleTo() asks about the widget's state relative to the window, so controls on hidden
    // pages drop out while the answer does not depend on the window itself being on screen
    // already.
    QList<QWidget *> found;
    for (QWidget *widget : window->findChildren<QWidget *>())
        if ((qobject_cast<QAbstractButton *>(widget) || qobject_cast<QLineEdit *>(widget)) &&
            widget->isVisibleTo(window))
            found << widget;
    return found;
}

QString accessibleName(QWidget *widget) {
    // Qt owns the returned interface and keeps it in its own cache, so it must not be deleted
    // here.
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
}

// Fails naming every control whose accessible name is empty or differs from the text it shows.
void verifyNamesMatchTheScreen(QWidget *window) {
    // Mismatches are gathered and reported together, so one run shows them all. A failing check in
    // this helper returns from the helper only: the test is marked as failed, but its caller goes
    // on.
    QStringList wrong;
    const QList<QWidget *> controls = actionableWidgets(window);
    // Without this check a window in which no control was found would pass, as the loop would have
    // nothing to compare.
    QVERIFY(!controls.isEmpty());
    for (QWidget *control : controls) {
        const QString name = accessibleName(control);
        // Null for a QLineEdit, which then needs only a name that is not blank, like a button
        // without a caption.
        auto *button = qobject_cast<QAbstractButton *>(control);
        // A text button is announced by its caption as drawn; an icon button by what it does.
        const bool matches = button && !button->text().isEmpty() ? name == button->text()
                                                                 : !name.trimmed().isEmpty();
        if (!matches)
            wrong << QStringLiteral("%1 \"%2\" named \"%3\"")
                         .arg(QString::fromLatin1(control->metaObject()->className()),
                              button ? button->text() : QString(), name);
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
}

} // namespace

class TestKeyboardPaths : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { DrovikApp::applyTheme(); }

    void focusMarkShowsForKeyboardFocusOnly_data();
    void focusMarkShowsForKeyboardFocusOnly();
    void keysPressTheFocusedControl_data();
    void keysPressTheFocusedControl();
    void tabReachesEveryControlOfTheWelcomeScreen();
    void dialogByKeyboardAlone();
    void tabReachesTheConsoleControls();
    void arrowsWalkTheUnlockedMenuEntries_data();
    void arrowsWalkTheUnlockedMenuEntries();
    void everyControlIsNamedAsShown();
};

namespace {

// The kit's keyboard-reachable controls, each as a screen uses it.
void addControlRows() {
    // The rows carry factories, not widgets, because all rows are built before the first one runs
    // and each run needs a fresh control that its own window can own.
    QTest::addColumn<Factory>("make");
    // The explicit Factory matters: QTest checks the type of each value against its column, and a
    // bare lambda has a type of its own.
    QTest::newRow("button") << Factory(
        [] { return new HackerButton(QStringLiteral("[ ВОЙТИ ]"), Theme::terminalGreen); });
    QTest::newRow("link") << Factory(
        [] { return new TextLink(QStringLiteral("< CANCEL"), Theme::amber, 11); });
    QTest::newRow("menu entry") << Factory([] {
        return new SidebarItem(QStringLiteral("🏠"), QStringLiteral("ДОМАШНЯЯ"), false, 0, 1);
    });
    QTest::newRow("window button") << Factory(
        [] { return new WindowControlButton(Icons::minimise, 18, Theme::terminalGreen, nullptr); });
}

// A field that holds the focus first, then the control.
struct FieldThenControl {
    // Members are initialised in the order they are declared, so holder must stay above field and
    // column, which both use it. The layout makes the control a child of holder, and since the
    // field joined the focus chain first, one Tab leads from the field to the control.
    QWidget *holder = new QWidget;
    QLineEdit *field = new QLineEdit(holder);
    FocusableButton *control;
    TestColumn column;

    explicit FieldThenControl(FocusableButton *made)
        : control(made)
        , column(466, holder) {
        auto *layout = new QVBoxLayout(holder);
        layout->addWidget(field);
        layout->addWidget(control);
        // Only a widget in the active window can have the keyboard focus, so the tests wait for
        // this request to take effect before they set any focus.
        column.window.activateWindow();
    }
};

} // namespace

void TestKeyboardPaths::focusMarkShowsForKeyboardFocusOnly_data() {
    addControlRows();
}

void TestKeyboardPaths::focusMarkShowsForKeyboardFocusOnly() {
    QFETCH(Factory, make);
    FieldThenControl w(make());
    QVERIFY(QTest::qWaitForWindowActive(&w.column.window));
    w.field->setFocus();
    QTRY_VERIFY(w.field->hasFocus());
    QCOMPARE(cyanPixels(w.control), 0); // the look without focus

    // A real Tab key is needed here, not setFocus(), because the reason for the focus change
    // decides whether the mark shows.
    tab(&w.column.window);
    QTRY_VERIFY(w.control->hasFocus());
    QVERIFY(w.control->showsFocusMark());
    // The dashed outline runs round the control.
    const QRect mark = boundsWhere(grab(w.control), near(Theme::cyan, 0));
    QVERIFY2(mark.width() > w.control->width() * 3 / 4 && mark.height() > w.control->height() / 2,
             qPrintable(QStringLiteral("mark %1x%2 on %3x%4")
                            .arg(mark.width())
                            .arg(mark.height())
                            .arg(w.control->width())
                            .arg(w.control->height())));

    // The pointer takes the mark away, though the focus stays.
    const QPoint outside(w.control->width() + 5, w.control->height() + 5);
    QTest::mousePress(w.control, Qt::LeftButton, {}, w.control->rect().center());
    QTest::mouseRelease(w.control, Qt::LeftButton, {}, outside);
    QCOMPARE(cyanPixels(w.control), 0);

    // Backtab and Tab bring it back; focus that a click gives never shows it.
    tab(&w.column.window, false);
    // The focus has to leave the control first, so that the next Tab arrives as a new focus change
    // by keyboard.
    QTRY_VERIFY(w.field->hasFocus());
    tab(&w.column.window);
    QTRY_VERIFY(w.control->showsFocusMark());
    w.field->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(w.field->hasFocus());
    // The reference is taken while the field has the focus. Comparing whole images is stricter
    // than counting cyan: focus by mouse may not change a single pixel of the control.
    const QImage unfocused = grab(w.control);
    w.control->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(w.control->hasFocus());
    QCOMPARE(grab(w.control), unfocused);
}

void TestKeyboardPaths::keysPressTheFocusedControl_data() {
    QTest::addColumn<Factory>("make");
    QTest::addColumn<int>("key");
    const std::pair<const char *, Factory> controls[] = {
        {"button",
         [] { return new HackerButton(QStringLiteral("[ ВОЙТИ ]"), Theme::terminalGreen); }},
        {"link", [] { return new TextLink(QStringLiteral("< CANCEL"), Theme::amber, 11); }},
        {"menu entry",
         [] {
             return new SidebarItem(QStringLiteral("🏠"), QStringLiteral("ДОМАШНЯЯ"), false, 0, 1);
         }},
        {"window button",
         [] { return new WindowControlButton(Icons::close, 18, Theme::alarmRed, nullptr); }},
    };
    // Return is the key of the main block and Enter that of the number pad; Qt gives them
    // different codes, so both are tried. Four controls by three keys make twelve rows, such as
    // "link, Enter".
    const std::pair<const char *, int> keys[] = {
        {"Space", Qt::Key_Space}, {"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}};
    for (const auto &[control, make] : controls)
        for (const auto &[keyName, key] : keys)
            QTest::addRow("%s, %s", control, keyName) << make << key;
}

void TestKeyboardPaths::keysPressTheFocusedControl() {
    QFETCH(Factory, make);
    QFETCH(int, key);
    FieldThenControl w(make());
    QVERIFY(QTest::qWaitForWindowActive(&w.column.window));
    // One spy counts over the whole test, so the 0 after the key in the field and the 1 after the
    // key on the control are running totals.
    QSignalSpy presses(w.control, &QAbstractButton::clicked);
    w.field->setFocus();
    QTRY_VERIFY(w.field->hasFocus());
    QTest::keyClick(w.field, Qt::Key(key));
    QCOMPARE(presses.size(), 0); // only the control's own focus lets the key press it
    tab(&w.column.window);
    QTRY_VERIFY(w.control->hasFocus());
    QTest::keyClick(w.control, Qt::Key(key));
    // Exactly one: a control that acted on both the press and the release of the key would give 2
    // here.
    QCOMPARE(presses.size(), 1);
}

void TestKeyboardPaths::tabReachesEveryControlOfTheWelcomeScreen() {
    AuthHarness h;
    QVERIFY(QTest::qWaitForWindowActive(h.app.get()));
    // The round comes first because the checks on it prove that Tab reaches the close button, and
    // the loop further down ends only when it does.
    const QList<QWidget *> reached = tabRound(h.app.get());
    WindowControlButtons *buttons = h.welcome->findChild<TitleBar *>()->windowButtons();
    for (QWidget *control :
         std::initializer_list<QWidget *>{h.welcome->connectButton(), buttons->minimiseButton(),
                                          buttons->maximiseButton(), buttons->closeButton()})
        QVERIFY2(reached.contains(control), qPrintable(accessibleName(control)));

    // Enter on the close button closes the window, as its click does.
    while (QApplication::focusWidget() != buttons->closeButton())
        tab(h.app.get());
    QTest::keyClick(buttons->closeButton(), Qt::Key_Return);
    QTRY_VERIFY(!h.app->isVisible());
}

void TestKeyboardPaths::dialogByKeyboardAlone() {
    AuthHarness h;
    QVERIFY(QTest::qWaitForWindowActive(h.app.get()));
    // The loop ends only when Tab arrives at the connect button, which the welcome screen's own
    // test checks.
    while (QApplication::focusWidget() != h.welcome->connectButton())
        tab(h.app.get());
    QTest::keyClick(h.welcome->connectButton(), Qt::Key_Return);
    // The assignment sits inside the retried condition: the cast yields null until an AuthModal is
    // the modal dialog, and h.dialog is then set for the checks below.
    QTRY_VERIFY(h.dialog = qobject_cast<AuthModal *>(h.app->modalDialog()));
    // The dialog must take the focus by itself. Waiting for that also makes the round below start
    // inside the dialog and not on the screen behind it.
    QTRY_COMPARE(QApplication::focusWidget(), h.edit("identifier"));

    // Tab goes round the dialog's controls and never reaches what the backdrop covers.
    const QList<QWidget *> reached = tabRound(h.app.get());
    for (QWidget *control : reached)
        QVERIFY2(h.dialog->isAncestorOf(control), control->metaObject()->className());
    // The loop above shows that nothing outside the dialog is reached; this one shows that nothing
    // inside it is missed. Either alone would let the other failure through.
    for (QWidget *control : std::initializer_list<QWidget *>{
             h.edit("identifier"), h.edit("securityKey"), h.stepButton(), h.link("cancelLink"),
             h.link("toggleLink")})
        QVERIFY2(reached.contains(control), qPrintable(accessibleName(control)));

    // The mode toggle by Enter, the cancel link by Space.
    while (QApplication::focusWidget() != h.link("toggleLink"))
        tab(h.app.get());
    QVERIFY(h.link("toggleLink")->showsFocusMark());
    QTest::keyClick(h.link("toggleLink"), Qt::Key_Return);
    QTRY_COMPARE(h.dialog->currentStep(), AuthStep::registerInfo);
    // Going back with Backtab tries the dialog's focus chain in the other direction as well.
    while (QApplication::focusWidget() != h.link("cancelLink"))
        tab(h.app.get(), false);
    QTest::keyClick(h.link("cancelLink"), Qt::Key_Space);
    QTRY_VERIFY(!h.app->modalDialog());
}

void TestKeyboardPaths::tabReachesTheConsoleControls() {
    ConsoleHarness h;
    h.open(ConsoleProfile{QStringLiteral("operator_7"), QStringLiteral("1"), QStringLiteral("ИВАН"),
                          QStringLiteral("ПЕТРОВ"), std::nullopt, false});
    QVERIFY(QTest::qWaitForWindowActive(h.app.get()));
    const QList<QWidget *> reached = tabRound(h.app.get());
    QList<QWidget *> expected;
    // Locked entries stay out of the expected list; the last loop checks that Tab passes them by.
    for (SidebarItem *item : h.console->menuItems())
        if (!item->isLocked())
            expected << item;
    for (auto *button : h.console->findChildren<HackerButton *>())
        if (button->text() == QStringLiteral("[ TERMINATE_SESSION ]"))
            expected << button;
    WindowControlButtons *buttons = h.console->findChild<TitleBar *>()->windowButtons();
    expected << buttons->minimiseButton() << buttons->maximiseButton() << buttons->closeButton();
    // Level 1 unlocks entries 0 to 3 and entry 11, which makes 4 + 1; then come the terminate
    // button and the three window buttons, 9 in all. A control that was not found thus fails here
    // instead of silently going unchecked.
    QCOMPARE(expected.size(), 4 + 1 + 1 + 3);
    for (QWidget *control : expected)
        QVERIFY2(reached.contains(control), qPrintable(accessibleName(control)));
    for (SidebarItem *item : h.console->menuItems())
        if (item->isLocked())
            QVERIFY2(!reached.contains(item), qPrintable(item->label()));
}

void TestKeyboardPaths::arrowsWalkTheUnlockedMenuEntries_data() {
    QTest::addColumn<QString>("level");
    QTest::addColumn<QList<int>>("walk"); // the entries Down visits from the first, round to it
    // Down from entry 1 skips the locked entries 2 to 10 and lands on 11, and Down from there
    // wraps round to 0. Each walk therefore begins and ends with 0.
    QTest::newRow("level 0") << QStringLiteral("0") << QList<int>{0, 1, 11, 0};
    QTest::newRow("level 1") << QStringLiteral("1") << QList<int>{0, 1, 2, 3, 11, 0};
    QTest::newRow("level 2") << QStringLiteral("2") << QList<int>{0, 1, 2, 3, 6, 8, 11, 0};
}

void TestKeyboardPaths::arrowsWalkTheUnlockedMenuEntries() {
    QFETCH(QString, level);
    QFETCH(QList<int>, walk);
    ConsoleHarness h;
    h.open(ConsoleProfile{QStringLiteral("operator_7"), level, QStringLiteral("ИВАН"),
                          QStringLiteral("ПЕТРОВ"), std::nullopt, false});
    QVERIFY(QTest::qWaitForWindowActive(h.app.get()));
    const auto item = [&](int index) { return h.console->menuItems().value(index); };
    while (QApplication::focusWidget() != item(walk.first()))
        tab(h.app.get());

    // Starts at 1 because the loop above has already focused walk[0].
    for (qsizetype i = 1; i < walk.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTRY_COMPARE(QApplication::focusWidget(), item(walk[i]));
        QVERIFY(item(walk[i])->showsFocusMark());
    }
    // The focus is back on the walk's last element, so the way up starts one before it. For level
    // 0 that is index 2: Up wraps from entry 0 to 11, then goes to 1 and 0. The signed index lets
    // the loop end below zero.
    for (qsizetype i = walk.size() - 2; i >= 0; --i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QTRY_COMPARE(QApplication::focusWidget(), item(walk[i]));
    }
    QCOMPARE(h.console->activeIndex(), 0); // moving the focus chooses nothing

    // Enter chooses the focused entry.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Up from entry 0 wraps to the last unlocked one, the walk's last but one element, which is 11
    // in every row; hence the same module for all levels.
    QTRY_COMPARE(h.console->activeIndex(), walk[walk.size() - 2]);
    QCOMPARE(describeModule(h.console->activeModule()), QStringLiteral("legal"));
}

void TestKeyboardPaths::everyControlIsNamedAsShown() {
    {
        // The block destroys this harness and its window before the console's harness is built.
        AuthHarness h;
        QVERIFY(QTest::qWaitForWindowExposed(h.app.get()));
        verifyNamesMatchTheScreen(h.app.get());
        QVERIFY(h.open());
        verifyNamesMatchTheScreen(h.dialog);
        // A field is announced by its label.
        QCOMPARE(accessibleName(h.edit("identifier")), h.field("identifier")->label());
        h.clickLink("toggleLink");
        // The captions belong to the step, so the names are checked again only once the new step
        // is current.
        QTRY_COMPARE(h.dialog->currentStep(), AuthStep::registerInfo);
        verifyNamesMatchTheScreen(h.dialog);
        QCOMPARE(accessibleName(h.edit("identifier")), QStringLiteral("> NEW_IDENTIFIER:"));
    }
    ConsoleHarness h;
    h.open(ConsoleProfile{QStringLiteral("operator_7"), QStringLiteral("5"), QStringLiteral("ИВАН"),
                          QStringLiteral("ПЕТРОВ"), std::nullopt, false});
    // Locked entries are checked too, since actionableWidgets() looks at type and visibility only.
    verifyNamesMatchTheScreen(h.app.get());
}

QTEST_MAIN(TestKeyboardPaths)
#include "tst_keyboard_paths.moc"
