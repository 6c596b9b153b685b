// The drawn title bar and its window buttons in the application window, offscreen.
#include <QAccessible>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include "app/drovik_app.h"
#include "app/edge_resize.h"
#include "kit/icons.h"
#include "kit/title_bar.h"
#include "kit/window_control_buttons.h"
#include "test_services.h"

namespace {

// A screen that carries the title bar, in the application window at its opening size.
struct Window {
    // Members are built in declaration order, and each later one needs an earlier one: the bar
    // attaches to the screen, the app takes services and screen, and the buttons come from the
    // bar. Destruction runs backwards, so the services outlive the app that refers to them.
    TestServices services;
    QWidget *screen = new QWidget;
    TitleBar *bar = TitleBar::attachTo(screen);
    DrovikApp app{services, screen};
    WindowControlButtons *buttons = bar->windowButtons();

    Window() {
        // The geometry tests count on this size: 1280 wide makes 1279 the last column.
        app.resize(1280, 720);
        app.move(100, 100);
        app.show();
    }
    // Reads the glyph afresh on each call, so QTRY_COMPARE can poll it while a window state change
    // is still arriving.
    char32_t middleGlyph() const { return buttons->maximiseButton()->glyph(); }
};

} // namespace

class TestTitleBar : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the first test, because the theme is shared by the windows that the tests
    // build and drop one by one.
    void initTestCase() { DrovikApp::applyTheme(); }

    void stripGeometry();
    void staysTopmost();
    void buttonSizes();
    void middleGlyphFollowsTheWindow();
    void middleButtonAsksTheWindow();
    void doubleClickToggles();
    void dragMovesTheWindow();
    void minimiseAndClose();
    void accessibleNames();
    void buttonsGoneBeforeTheWindow();
    void buttonsWinOverTheTopBand_data();
    void buttonsWinOverTheTopBand();
    void topRowOfTheCloseButtonCloses();
    void maximisedCornerCloses();
};

void TestTitleBar::stripGeometry() {
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.app));
    QCOMPARE(w.bar->geometry(), QRect(0, 0, 1280, 35));
    // The drag area gets what the buttons leave: with buttons 152 wide it spans 1280 - 152 = 1128
    // columns, so the two never overlap.
    QCOMPARE(w.bar->dragArea()->geometry(), QRect(0, 0, 1280 - w.buttons->width(), 35));
    // QRect::right() is the last column inside the rectangle, so 1279 means flush with a 1280 wide
    // window.
    QCOMPARE(w.buttons->geometry().right(), 1279);
    QVERIFY(w.bar->findChildren<QLabel *>().isEmpty()); // no caption
    QVERIFY(!w.bar->autoFillBackground());              // the screen shows through

    w.app.resize(1500, 800);
    // The bar has to follow a resize made after it was attached; the retry allows for a resize
    // that arrives through the event loop.
    QTRY_COMPARE(w.bar->geometry(), QRect(0, 0, 1500, 35));
}

void TestTitleBar::staysTopmost() {
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.app));
    // A child added later is stacked above its older siblings, so this full-size widget would
    // cover the bar unless the bar comes back to the top. The screen owns it and deletes it.
    auto *content = new QWidget(w.screen);
    content->setGeometry(w.screen->rect());
    content->show();
    QTRY_COMPARE(w.screen->childAt(QPoint(10, 10)), w.bar->dragArea());
}

void TestTitleBar::buttonSizes() {
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.app));
    // Glyph plus 15 left and right and 8 above and below; 10 free at the right end.
    QCOMPARE(w.buttons->minimiseButton()->size(), QSize(18 + 30, 18 + 16));
    // The middle glyph is 16 rather than 18, which makes this button 46 by 32 beside neighbours of
    // 48 by 34.
    QCOMPARE(w.buttons->maximiseButton()->size(), QSize(16 + 30, 16 + 16));
    QCOMPARE(w.buttons->closeButton()->size(), QSize(18 + 30, 18 + 16));
    QCOMPARE(w.buttons->width(), 48 + 46 + 48 + 10);
    // The buttons are 48 + 46 + 48 + 10 = 152 wide, with columns 0 to 151. The last 10 stay free,
    // so close ends at column 141, which is 152 - 11.
    QCOMPARE(w.buttons->closeButton()->geometry().right(), w.buttons->width() - 11);
}

void TestTitleBar::middleGlyphFollowsTheWindow() {
    // Before it is shown the middle button shows restore; the window's answer corrects it.
    WindowControlButtons unplaced;
    QCOMPARE(unplaced.maximiseButton()->glyph(), Icons::restore);

    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.app));
    QCOMPARE(w.middleGlyph(), Icons::maximise);
    w.app.showMaximized(); // from elsewhere than the buttons
    QTRY_COMPARE(w.middleGlyph(), Icons::restore);
    w.app.showNormal();
    QTRY_COMPARE(w.middleGlyph(), Icons::maximise);
}

void TestTitleBar::middleButtonAsksTheWindow() {
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.app));
    QAbstractButton *middle = w.buttons->maximiseButton();
    middle->click();
    QTRY_VERIFY(w.app.isMaximized());
    QTRY_COMPARE(w.middleGlyph(), Icons::restore);
    // Even when the glyph is stale, the press goes by the window's real state.
    w.buttons->maximiseButton()->setGlyph(Icons::maximise);
    // The window is maximised while the glyph offers to maximise. A press that went by the glyph
    // would ask for the state the window already has, and the next check would time out.
    middle->click();
    QTRY_VERIFY(!w.app.isMaximized());
    QTRY_COMPARE(w.middleGlyph(), Icons::maximise);
}

void TestTitleBar::doubleClickToggles() {
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.app));
    // The point is in the drag area's own coordinates and well left of the buttons, so the same
    // point serves both the normal and the maximised window.
    QTest::mouseDClick(w.bar->dragArea(), Qt::LeftButton, {}, QPoint(300, 15));
    QTRY_VERIFY(w.app.isMaximized());
    QTRY_COMPARE(w.middleGlyph(), Icons::restore);
    QTest::mouseDClick(w.bar->dragArea(), Qt::LeftButton, {}, QPoint(300, 15));
    QTRY_VERIFY(!w.app.isMaximized());
    QTRY_COMPARE(w.middleGlyph(), Icons::maximise);
}

void TestTitleBar::dragMovesTheWindow() {
    // Offscreen there is no window manager: the move is done by hand.
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.app));
    // Taken from the shown window rather than assumed from the move() in Window, so the check
    // holds wherever the platform placed it.
    const QPoint start = w.app.pos();
    QWidget *area = w.bar->dragArea();
    // The grabbed point (200, 10) must stay under the pointer. The first move is off by (60, 40)
    // and shifts the window by that much; the second is then off by (120, 80), which adds up to
    // the (180, 120) expected below.
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(200, 10));
    QTest::mouseMove(area, QPoint(260, 50));
    QTest::mouseMove(area, QPoint(320, 90)); // relative to the moved window
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(320, 90));
    QTRY_VERIFY(w.app.pos() != start);
    QTRY_COMPARE(w.app.pos(), start + QPoint(180, 120));
}

void TestTitleBar::minimiseAndClose() {
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.app));
    w.buttons->minimiseButton()->click();
    QTRY_VERIFY(w.app.isMinimized());
    // Qt counts a minimised window as visible, so only the close button can account for
    // isVisible() turning false at the end.
    w.app.showNormal();
    QTRY_VERIFY(!w.app.isMinimized());
    w.buttons->closeButton()->click();
    QTRY_VERIFY(!w.app.isVisible());
}

void TestTitleBar::accessibleNames() {
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.app));
    // Asks the accessibility interface, as a screen reader does, so a tooltip or glyph alone would
    // not satisfy the test.
    const auto name = [](QWidget *widget) {
        return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
    };
    QCOMPARE(name(w.buttons->minimiseButton()), QStringLiteral("Свернуть"));
    QCOMPARE(name(w.buttons->maximiseButton()), QStringLiteral("Развернуть"));
    QCOMPARE(name(w.buttons->closeButton()), QStringLiteral("Закрыть"));
    w.app.showMaximized();
    // The middle button's name has to change with the window's state just as its glyph does.
    QTRY_COMPARE(name(w.buttons->maximiseButton()), QStringLiteral("Восстановить"));
}

void TestTitleBar::buttonsGoneBeforeTheWindow() {
    // A screen that leaves takes its buttons with it; later window events reach nothing.
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.app));
    // QPointer turns null when its object is deleted. The plain w.buttons dangles from then on, so
    // nothing after replaceScreen() may use it or middleGlyph().
    QPointer<WindowControlButtons> buttons = w.buttons;
    w.app.replaceScreen(new QWidget);
    QTRY_VERIFY(!buttons);
    // Both state changes would run into the deleted buttons if anything still passed window events
    // on to them.
    w.app.showMaximized();
    QTRY_VERIFY(w.app.isMaximized());
    w.app.showNormal();
    QTRY_VERIFY(!w.app.isMaximized());
    // The new screen has no buttons of its own: none was made for the departed one.
    QVERIFY(w.app.findChildren<WindowControlButtons *>().isEmpty());
}

// Where the window's top band meets the title bar's buttons, by the window's width.
using PlaceInWindow = std::function<QPoint(const Window &)>;
// Test data columns hold their values through Qt's meta-type system, so the type has to be known
// there. The rows hold functions rather than points because no window exists yet when the table is
// filled.
Q_DECLARE_METATYPE(PlaceInWindow)

void TestTitleBar::buttonsWinOverTheTopBand_data() {
    QTest::addColumn<PlaceInWindow>("place");
    QTest::addColumn<Qt::Edges>("edges");
    // Takes the column from the button's centre in the shown window and the row from the table, so
    // a row keeps hitting its button if widths change.
    const auto onButton = [](WindowControlButton *(WindowControlButtons::*button)() const, int y) {
        // Captures by value, because the function is called after this data method has returned.
        return PlaceInWindow([button, y](const Window &w) {
            QWidget *target = (w.buttons->*button)();
            return QPoint(target->mapTo(&w.app, target->rect().center()).x(), y);
        });
    };
    // Counts columns from the right edge: x = 1 is the last column of the window.
    const auto fromRight = [](int x, int y) {
        return PlaceInWindow([x, y](const Window &w) { return QPoint(w.app.width() - x, y); });
    };
    QTest::newRow("strip, top row")
        << PlaceInWindow([](const Window &) { return QPoint(300, 0); }) << Qt::Edges(Qt::TopEdge);
    QTest::newRow("minimise, top row")
        << onButton(&WindowControlButtons::minimiseButton, 0) << Qt::Edges();
    QTest::newRow("maximise, y 2")
        << onButton(&WindowControlButtons::maximiseButton, 2) << Qt::Edges();
    QTest::newRow("close, y 2") << onButton(&WindowControlButtons::closeButton, 2) << Qt::Edges();
    // Row band - 1 is the last one that could still resize, so the button has to win over the
    // band's full height.
    QTest::newRow("close, last row of the band")
        << onButton(&WindowControlButtons::closeButton, EdgeResize::band - 1) << Qt::Edges();
    // The free columns run from width - trailingGap to width - 1, so this is the second of them.
    // It is past the button, and the top edge counts again, but not yet the right one.
    QTest::newRow("beyond close, top row")
        << fromRight(WindowControlButtons::trailingGap - 1, 0) << Qt::Edges(Qt::TopEdge);
    QTest::newRow("corner beyond close") << fromRight(2, 2) << (Qt::TopEdge | Qt::RightEdge);
    // Row 20 is still within the 35 high title bar but below the top band, which leaves the right
    // edge alone.
    QTest::newRow("right band beside the buttons") << fromRight(2, 20) << Qt::Edges(Qt::RightEdge);
}

void TestTitleBar::buttonsWinOverTheTopBand() {
    QFETCH(PlaceInWindow, place);
    QFETCH(Qt::Edges, edges);
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.app));
    // Asked directly, without mouse events. Declared after the window, it is destroyed before it.
    const EdgeResize resize(&w.app);
    QCOMPARE(resize.edgesAt(place(w)), edges);
}

void TestTitleBar::topRowOfTheCloseButtonCloses() {
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.app));
    // The window owns this object and deletes it; maximisedCornerCloses finds it again as a child
    // of the window.
    new EdgeResize(&w.app);
    QWidget *close = w.buttons->closeButton();
    const QPoint topRow(close->mapTo(&w.app, close->rect().center()).x(), 2);
    // Sent to the native window rather than to the button, so Qt's own delivery decides who gets
    // the press and the resize band has its chance to take it.
    QTest::mouseClick(w.app.windowHandle(), Qt::LeftButton, {}, topRow);
    QTRY_VERIFY(!w.app.isVisible());
}

void TestTitleBar::maximisedCornerCloses() {
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.app));
    new EdgeResize(&w.app);
    w.app.showMaximized();
    QTRY_VERIFY(w.app.isMaximized());
    // The last column of the top row. In a normal window it belongs to the free gap and resizes;
    // maximised, it must offer no edges and the click must close.
    const QPoint corner(w.app.width() - 1, 0);
    QCOMPARE(w.app.findChild<EdgeResize *>()->edgesAt(corner), Qt::Edges());
    QTest::mouseClick(w.app.windowHandle(), Qt::LeftButton, {}, corner);
    QTRY_VERIFY(!w.app.isVisible());
}

QTEST_MAIN(TestTitleBar)
#include "tst_title_bar.moc"
