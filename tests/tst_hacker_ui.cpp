// The kit's panels and menu entries, checked on grabbed pictures: grid, bracket frame, sidebar.
#include <QLabel>
#include <QPainter>
#include <QRawFont>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "app/drovik_app.h"
#include "console/console_modules.h"
#include "kit/embedded_fonts.h"
#include "kit/emoji_icon.h"
#include "kit/hacker_ui.h"
#include "kit/theme.h"
#include "pixel_probe.h"
#include "test_column.h"

using namespace PixelProbe;

namespace {

bool isColor(QColor c, QColor target) {
    return near(target, 2)(c);
}

// The pixels of one corner mark of a frame of `frame` size: a 25-long, 2-wide stroke along the
// top or bottom edge and one along the left or right edge, nothing just beyond them.
void verifyMark(const QImage &image, QSize frame, bool isTop, bool isLeft, QColor color) {
    const int x0 = isLeft ? 0 : frame.width() - 25;
    const int y0 = isTop ? 0 : frame.height() - 25;
    const QRect horizontal(x0, isTop ? 0 : frame.height() - 2, 25, 2);
    const QRect vertical(isLeft ? 0 : frame.width() - 2, y0, 2, 25);
    const auto is = [color](QColor c) { return isColor(c, color); };
    QVERIFY(allWhere(image, horizontal, is));
    QVERIFY(allWhere(image, vertical, is));
    // The mark ends at 25: the next pixel along each stroke is not the mark's colour.
    const int beyondX = isLeft ? 25 : frame.width() - 26;
    const int beyondY = isTop ? 25 : frame.height() - 26;
    QVERIFY(!is(image.pixelColor(beyondX, horizontal.top())));
    QVERIFY(!is(image.pixelColor(vertical.left(), beyondY)));
    // Stroke width 2: the pixel inside the corner, 2 in from both edges, is not the colour.
    QVERIFY(!is(image.pixelColor(isLeft ? 2 : frame.width() - 3, isTop ? 2 : frame.height() - 3)));
}

const QColor panelFill = Theme::withOpacity(Theme::black, 0.9);

} // namespace

class TestHackerUi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { DrovikApp::applyTheme(); }

    void gridLines_data();
    void gridLines();
    void gridLineAlpha_data();
    void gridLineAlpha();
    void gridEmptyArea();
    void gridExposedPart_data();
    void gridExposedPart();
    void gridHoldsItsChild();

    void bracketEmptyChild();
    void bracketFrameWidths_data();
    void bracketFrameWidths();
    void bracketColorChangesMarksOnly();
    void bracketFollowsChildGrowth();

    void sidebarLocking_data();
    void sidebarLocking();
    void sidebarLongLabelKeepsLock();
    void sidebarCategory();

    void iconGlyphsInEachStyle_data();
    void iconGlyphsInEachStyle();
    void iconFontsAreTheEmbeddedOnes_data();
    void iconFontsAreTheEmbeddedOnes();
    void menuEmojiAreBuiltIn();
    void emojiIconDrawsAsText_data();
    void emojiIconDrawsAsText();
};

void TestHackerUi::gridLines_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<int>>("xs");
    QTest::addColumn<QList<int>>("ys");
    QTest::newRow("1280x720") << QSize(1280, 720) << steps(0, 1260, 30) << steps(0, 690, 30);
    QTest::newRow("1024x600") << QSize(1024, 600) << steps(0, 1020, 30) << steps(0, 570, 30);
    QTest::newRow("30x30") << QSize(30, 30) << QList<int>{0} << QList<int>{0};
}

void TestHackerUi::gridLines() {
    QFETCH(QSize, size);
    QFETCH(QList<int>, xs);
    QFETCH(QList<int>, ys);
    GridBackground grid(0.02);
    grid.resize(size);
    const QImage image = grab(&grid);
    QCOMPARE(image.size(), size);

    // Between two horizontal lines only the vertical ones show, and the other way round.
    QCOMPARE(columnsWhere(image, 15, painted), xs);
    QCOMPARE(rowsWhere(image, 15, painted), ys);
    // Each line runs the full length of the area.
    QCOMPARE(rowsWhere(image, xs.last(), painted).size(), size.height());
    QCOMPARE(columnsWhere(image, ys.last(), painted).size(), size.width());

    // No line on the far edges, even when they lie a multiple of 30 away: paint the area into a
    // picture one pixel larger and look at that extra pixel.
    QImage larger(size + QSize(1, 1), QImage::Format_ARGB32);
    larger.fill(Qt::transparent);
    {
        QPainter painter(&larger);
        GridBackground::paintGrid(painter, size, 0.02);
    }
    QVERIFY(columnsWhere(larger, size.height(), painted).isEmpty());
    QVERIFY(rowsWhere(larger, size.width(), painted).isEmpty());
}

void TestHackerUi::gridLineAlpha_data() {
    QTest::addColumn<double>("opacity");
    QTest::addColumn<int>("alpha");
    QTest::newRow("0.02") << 0.02 << 5;
    QTest::newRow("0.05") << 0.05 << 13;
    QTest::newRow("1") << 1.0 << 255;
    QTest::newRow("0") << 0.0 << 0;
}

void TestHackerUi::gridLineAlpha() {
    QFETCH(double, opacity);
    QFETCH(int, alpha);
    GridBackground grid(opacity);
    grid.resize(100, 100);
    const QImage image = grab(&grid);
    const QColor line = image.pixelColor(30, 15);
    QVERIFY2(std::abs(line.alpha() - alpha) <= 1, qPrintable(QString::number(line.alpha())));
    if (alpha > 0) {
        // Terminal green, read back through premultiplied storage (coarse at low alpha).
        QCOMPARE(line.red(), 0);
        QCOMPARE(line.green(), 255);
        QVERIFY(std::abs(line.blue() - 0x41) <= 255 / alpha + 1);
    }
    QCOMPARE(image.pixelColor(15, 15).alpha(), 0);
}

void TestHackerUi::gridEmptyArea() {
    for (const QSize size : {QSize(0, 720), QSize(1280, 0), QSize(0, 0)}) {
        QImage image(10, 10, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            GridBackground::paintGrid(painter, size, 1.0);
        }
        QVERIFY(boundsWhere(image, painted).isEmpty());

        GridBackground grid(1.0);
        grid.resize(size);
        grid.grab(); // paints without error
    }
}

void TestHackerUi::gridExposedPart_data() {
    QTest::addColumn<QRect>("exposed");
    QTest::newRow("on lines") << QRect(30, 60, 90, 60);
    QTest::newRow("between lines") << QRect(31, 61, 28, 28);
    QTest::newRow("one past a line") << QRect(29, 59, 33, 33);
    QTest::newRow("a single column") << QRect(90, 0, 1, 300);
    QTest::newRow("over the far edges") << QRect(350, 250, 100, 100);
}

// A repaint of part of the area draws exactly what the whole paint draws there, and nothing else.
void TestHackerUi::gridExposedPart() {
    QFETCH(QRect, exposed);
    const QSize size(400, 300);
    const auto paint = [size](const QRectF &part) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        GridBackground::paintGrid(painter, size, 1.0, part);
        return image;
    };
    const QImage whole = paint(QRectF());
    const QImage part = paint(exposed);
    const QRect inside = exposed.intersected(QRect(QPoint(), size));
    QCOMPARE(part.copy(inside), whole.copy(inside));
    QCOMPARE(boundsWhere(part, painted).united(inside), inside);
}

void TestHackerUi::gridHoldsItsChild() {
    auto *child = new QWidget;
    GridBackground grid(0.05, child);
    grid.resize(400, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QCOMPARE(child->geometry(), QRect(0, 0, 400, 300));
}

void TestHackerUi::bracketEmptyChild() {
    auto *frame = new BracketContainer(nullptr, 400, Theme::cyan);
    TestColumn column(900, frame);
    QCOMPARE(frame->size(), QSize(400, 84));

    const QImage image = grab(frame);
    QCOMPARE(boundsWhere(image, near(panelFill, 2)), QRect(2, 2, 80, 80));
    for (const bool isTop : {true, false})
        for (const bool isLeft : {true, false})
            verifyMark(image, frame->size(), isTop, isLeft, Theme::cyan);
    // The right-hand marks stand alone at x 375 to 400.
    QCOMPARE(columnsWhere(image, 0, [](QColor c) { return isColor(c, Theme::cyan); }),
             steps(0, 24, 1) + steps(375, 399, 1));
}

void TestHackerUi::bracketFrameWidths_data() {
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("columnWidth");
    QTest::addColumn<bool>("fullWidthChild");
    QTest::addColumn<int>("frameWidth");
    QTest::newRow("infinity in 900") << BracketContainer::infinity << 900 << false << 900;
    QTest::newRow("550, full-width child") << 550.0 << 900 << true << 550;
    QTest::newRow("600, narrow child") << 600.0 << 900 << false << 600;
    QTest::newRow("infinity in 300") << BracketContainer::infinity << 300 << true << 300;
}

void TestHackerUi::bracketFrameWidths() {
    QFETCH(double, width);
    QFETCH(int, columnWidth);
    QFETCH(bool, fullWidthChild);
    QFETCH(int, frameWidth);
    QWidget *child = fullWidthChild ? static_cast<QWidget *>(new HackerButton(
                                          "[ OK ]", Theme::amber, HackerButton::infinity))
                                    : new QLabel(QStringLiteral("> DROVIK OS"));
    auto *frame = new BracketContainer(child, width, Theme::terminalGreen);
    TestColumn column(columnWidth, frame);
    QCOMPARE(frame->width(), frameWidth);
    QCOMPARE(child->pos(), QPoint(42, 42));
    QCOMPARE(frame->height(), child->height() + 84);

    const QImage image = grab(frame);
    for (const bool isTop : {true, false})
        for (const bool isLeft : {true, false})
            verifyMark(image, frame->size(), isTop, isLeft, Theme::terminalGreen);
    // A full-width child makes the fill span the frame less the margin; a narrow one does not.
    const int fillRight =
        boundsWhere(image, near(panelFill, 2), QRect(0, 30, frameWidth, 1)).right();
    if (fullWidthChild)
        QCOMPARE(fillRight, frameWidth - 3);
    else
        QCOMPARE(fillRight, child->geometry().right() + 40);
}

void TestHackerUi::bracketColorChangesMarksOnly() {
    auto *frame = new BracketContainer(nullptr, 400, Theme::cyan);
    TestColumn column(900, frame);
    const QImage before = grab(frame);
    frame->setColor(Theme::amber);
    const QImage after = grab(frame);
    QCOMPARE(after.pixelColor(40, 40), before.pixelColor(40, 40));
    QVERIFY(isColor(after.pixelColor(0, 0), Theme::amber));
    QVERIFY(isColor(after.pixelColor(399, 83), Theme::amber));
}

void TestHackerUi::bracketFollowsChildGrowth() {
    auto *label = new QLabel(QStringLiteral("one line"));
    auto *frame = new BracketContainer(label, BracketContainer::infinity, Theme::cyan);
    TestColumn column(500, frame);
    const int oneLine = frame->height();
    label->setText(QStringLiteral("one line\ntwo lines\nthree lines"));
    QTRY_VERIFY(frame->height() > oneLine);
    QTRY_COMPARE(frame->height(), label->height() + 84);
    verifyMark(grab(frame), frame->size(), false, false, Theme::cyan);
}

void TestHackerUi::sidebarLocking_data() {
    QTest::addColumn<int>("requiredLevel");
    QTest::addColumn<int>("userLevel");
    QTest::addColumn<bool>("isActive");
    QTest::addColumn<bool>("locked");
    QTest::newRow("1/1 open") << 1 << 1 << false << false;
    QTest::newRow("0/1 open") << 0 << 1 << false << false;
    QTest::newRow("1/0 locked") << 1 << 0 << false << true;
    QTest::newRow("0/-1 locked") << 0 << -1 << false << true;
    QTest::newRow("-1/-1 open") << -1 << -1 << false << false;
    QTest::newRow("-2/-5 locked") << -2 << -5 << false << true;
    QTest::newRow("active open") << 0 << 0 << true << false;
    QTest::newRow("active locked") << 2 << 1 << true << true;
}

void TestHackerUi::sidebarLocking() {
    QFETCH(int, requiredLevel);
    QFETCH(int, userLevel);
    QFETCH(bool, isActive);
    QFETCH(bool, locked);

    auto *item = new SidebarItem(QStringLiteral("🏠"), QStringLiteral("ДОМАШНЯЯ"), isActive,
                                 requiredLevel, userLevel);
    TestColumn column(260, item);
    QCOMPARE(item->isLocked(), locked);
    QCOMPARE(item->width(), 260);

    QSignalSpy taps(item, &QAbstractButton::clicked);
    QTest::mouseClick(item, Qt::LeftButton, {}, item->rect().center());
    QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(taps.size(), locked ? 0 : 2);

    // On the sidebar's background: the lock at the right end only when locked, everything at
    // 30% when locked, the active look (cyan bar and label) whenever active.
    const QImage image = grab(item, Theme::sidebarBlack);
    const SidebarItem::Geometry g = item->geometryFor(item->size());
    const QRect lockArea(260 - 20 - 14, 0, 14, image.height());
    QCOMPARE(!boundsWhere(image, reddish, lockArea).isEmpty(), locked);
    QVERIFY(boundsWhere(image, reddish, QRect(0, 0, 260 - 20 - 14, image.height())).isEmpty());
    const double strength = locked ? 0.3 : 1.0;
    const QColor bar0 = image.pixelColor(0, image.height() / 2);
    const QColor bar2 = image.pixelColor(2, image.height() / 2);
    // The label's full-green ink at its share over the item's own background (tinted when
    // active), which shows just right of the bar.
    const int labelGreen = maxChannel(image, g.label, 1);
    const double expectedGreen = bar2.green() + strength * (255 - bar2.green());
    QVERIFY2(std::abs(labelGreen - expectedGreen) < 20,
             qPrintable(QStringLiteral("%1, not %2").arg(labelGreen).arg(expectedGreen)));
    if (isActive) {
        QVERIFY(std::abs(bar0.blue() - 255 * strength) < 12);
        QVERIFY(bar2.blue() < 40);                               // the bar is 2 wide
        QVERIFY(maxChannel(image, g.label, 2) > 200 * strength); // cyan label
        QVERIFY(bar2.blue() > Theme::sidebarBlack.blue());       // tinted background
        QVERIFY(bar2.blue() > bar2.red() + 3);
    } else {
        QCOMPARE(bar0, Theme::sidebarBlack);
        QCOMPARE(bar2, Theme::sidebarBlack);
        QVERIFY(maxChannel(image, g.label, 2) < 120); // green label
    }
}

void TestHackerUi::sidebarLongLabelKeepsLock() {
    const QString label = QStringLiteral("ОЧЕНЬ_ДЛИННОЕ_НАЗВАНИЕ_МОДУЛЯ ") + QString(60, u'Ж');
    auto *item = new SidebarItem(QStringLiteral("💰"), label, false, 3, 1);
    TestColumn column(260, item);
    const SidebarItem::Geometry g = item->geometryFor(item->size());
    QCOMPARE(g.lock.right(), 260 - 20 - 1);
    QVERIFY(g.label.right() < g.lock.left());
    QVERIFY(g.label.left() > g.icon.right() + 14);

    const QImage image = grab(item);
    QVERIFY(!boundsWhere(image, reddish, g.lock).isEmpty());
    // The label wraps within its space: nothing green right of it.
    const auto greenish = [](QColor c) { return c.alpha() > 0 && c.green() > 2 * c.red(); };
    const QRect painted =
        boundsWhere(image, greenish, QRect(g.label.left(), 0, 260, image.height()));
    QVERIFY(painted.right() <= g.label.right());
    QVERIFY(item->height() > 3 * QFontMetrics(Theme::font(12)).height());
}

void TestHackerUi::sidebarCategory() {
    auto *caption = new SidebarCategory(QStringLiteral("CORE MODULES"));
    TestColumn column(260, caption);
    const QImage image = grab(caption);
    const QRect ink = boundsWhere(image, painted);
    QVERIFY(ink.left() >= 20 && ink.left() <= 22);
    QVERIFY(ink.top() >= 20);
    QCOMPARE(caption->height(), caption->contentsRect().height() + 25);
    // Dark green at 50%: nothing more opaque than half, and the hue of 0xFF005F1B.
    QVERIFY(maxChannel(image, ink, 3) <= 128 + 2);
    QVERIFY(maxChannel(image, ink, 3) >= 120);
    QCOMPARE(maxChannel(image, ink, 0), 0);
    QCOMPARE(caption->font().letterSpacing(), 2.0);
    QCOMPARE(caption->font().pixelSize(), 9);
}

QTEST_MAIN(TestHackerUi)
namespace {

QImage drawnGlyph(char32_t glyph, Icons::Style style) {
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(Icons::font(48, style));
    painter.setPen(Qt::white);
    painter.drawText(image.rect(), Qt::AlignCenter, Icons::text(glyph));
    return image;
}

} // namespace

// Each glyph is in the font of its style (no fallback may stand in: the fonts do not merge), and
// the outlined style draws a different picture from the filled one.
void TestHackerUi::iconGlyphsInEachStyle_data() {
    QTest::addColumn<uint>("glyph");
    QTest::addColumn<Icons::Style>("style");
    const std::pair<const char *, char32_t> filled[] = {{"minimise", Icons::minimise},
                                                        {"restore", Icons::restore},
                                                        {"maximise", Icons::maximise},
                                                        {"close", Icons::close},
                                                        {"locked", Icons::locked},
                                                        {"no avatar", Icons::noAvatar},
                                                        {"module", Icons::modulePlaceholder},
                                                        {"accepted", Icons::contractAccepted},
                                                        {"one-time code", Icons::oneTimeCode}};
    for (const auto &[name, glyph] : filled)
        QTest::newRow(name) << uint(glyph) << Icons::Style::filled;
    QTest::newRow("emblem, outlined") << uint(Icons::emblem) << Icons::Style::outlined;
    QTest::newRow("access denied, outlined") << uint(Icons::accessDenied) << Icons::Style::outlined;
}

void TestHackerUi::iconGlyphsInEachStyle() {
    QFETCH(uint, glyph);
    QFETCH(Icons::Style, style);
    QVERIFY(QRawFont::fromFont(Icons::font(48, style)).supportsCharacter(char32_t(glyph)));
    const QImage drawn = drawnGlyph(glyph, style);
    QVERIFY(drawn != QImage(drawn.size(), drawn.format()));
    if (style == Icons::Style::outlined) {
        QVERIFY(Icons::font(48, style).family() != Icons::font(48).family());
        QVERIFY(drawn != drawnGlyph(glyph, Icons::Style::filled));
    }
}

// Debian's whole "Material Icons" font is installed wherever the client is built; a QFont must
// still reach the embedded subset, which lacks every glyph the client does not name ("home").
void TestHackerUi::iconFontsAreTheEmbeddedOnes_data() {
    QTest::addColumn<Icons::Style>("style");
    QTest::newRow("filled") << Icons::Style::filled;
    QTest::newRow("outlined") << Icons::Style::outlined;
}

void TestHackerUi::iconFontsAreTheEmbeddedOnes() {
    QFETCH(Icons::Style, style);
    constexpr char32_t home = 0xe88a;
    const QRawFont drawn = QRawFont::fromFont(Icons::font(48, style));
    QVERIFY(drawn.isValid());
    QVERIFY(!drawn.supportsCharacter(home));
}

// Each emoji of the console's menu is in the built-in font, so that the whole installed emoji font
// is never read for the menu.
void TestHackerUi::menuEmojiAreBuiltIn() {
    constexpr char32_t emojiPresentation = 0xfe0f;
    const QRawFont builtIn = QRawFont::fromFont(QFont(EmbeddedFonts::families().menuEmoji));
    QVERIFY(builtIn.isValid());
    for (const ConsoleModule &module : consoleModules()) {
        for (const char32_t character : module.entry.emoji.toUcs4()) {
            if (character != emojiPresentation)
                QVERIFY2(builtIn.supportsCharacter(character), qPrintable(module.entry.label));
        }
    }
}

void TestHackerUi::emojiIconDrawsAsText_data() {
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<qreal>("opacity");
    // The menu's own place for an icon (as wide as the text), a wider and taller one whose centre
    // falls between pixels, and places that land between device pixels at a fractional scale.
    for (const qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
        const QByteArray scale = QByteArray::number(ratio);
        QTest::newRow((scale + " fitting").constData()) << ratio << QRect(0, 0, 0, 0) << 1.0;
        QTest::newRow((scale + " wider, taller").constData())
            << ratio << QRect(3, 1, 25, 22) << 1.0;
        QTest::newRow((scale + " odd place").constData()) << ratio << QRect(7, 3, 0, 0) << 1.0;
        QTest::newRow((scale + " locked").constData()) << ratio << QRect(1, 2, 0, 0) << 0.3;
    }
}

// An emoji shaped once draws exactly as the painter draws its text, at any scale and place, and
// measures as the font's metrics do.
void TestHackerUi::emojiIconDrawsAsText() {
    QFETCH(qreal, ratio);
    QFETCH(QRect, area);
    QFETCH(qreal, opacity);
    constexpr int pixelSize = 14;
    const QFont font = Theme::fontWithEmoji(pixelSize);
    const QFontMetrics metrics(font);
    const auto drawn = [ratio, opacity](const std::function<void(QPainter &)> &draw) {
        QImage image(QSize(48, 32) * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Theme::sidebarBlack);
        QPainter painter(&image);
        painter.setOpacity(opacity);
        painter.setPen(Theme::terminalGreen);
        draw(painter);
        return image;
    };
    for (const ConsoleModule &module : consoleModules()) {
        const ConsoleMenu::Entry &entry = module.entry;
        const EmojiIcon &icon = EmojiIcon::of(entry.emoji, pixelSize);
        QCOMPARE(icon.size(), QSize(metrics.horizontalAdvance(entry.emoji), metrics.height()));
        const QRect place = area.isEmpty() ? QRect(area.topLeft(), icon.size()) : area;
        const QImage asText = drawn([&](QPainter &painter) {
            painter.setFont(font);
            painter.drawText(place, Qt::AlignCenter, entry.emoji);
        });
        const QImage asIcon = drawn([&](QPainter &painter) { icon.paint(painter, place); });
        QVERIFY2(asIcon == asText, qPrintable(entry.label));
        QVERIFY2(asIcon != drawn([](QPainter &) {}), qPrintable(entry.label));
    }
}

#include "tst_hacker_ui.moc"
