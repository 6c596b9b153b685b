#include <QBackingStore>
#include <QKeyEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <QVariantAnimation>
#include <cmath>

#include "app/drovik_app.h"
#include "app/notice_bar.h"
#include "console/console_sidebar.h"
#include "console/dashboard_screen.h"
#include "console/hold_to_sign_button.h"
#include "console/home_terminal.h"
#include "console/legal_clauses.h"
#include "console/legal_screen.h"
#include "console/warning_banner.h"
#include "core/contract_signing.h"
#include "core/hold_controller.h"
#include "fake_service.h"
#include "json_literal.h"
#include "kit/sidebar_item.h"
#include "kit/theme.h"
#include "output_capture.h"
#include "pixel_probe.h"
#include "services/diagnostic_output.h"
#include "test_services.h"

using Look = HoldToSignButton::Look;

namespace {

// Expected at a progress of exactly 0. A drain that has not quite ended still shows the percentage
// caption with 0%.
const QString idleCaption = QStringLiteral("[ ЗАЖМИТЕ КНОПКУ ДЛЯ ПОДТВЕРЖДЕНИЯ И ОТКАЗА ОТ ПРАВ ]");

// The percent sign after the marker stays in the text, since arg() replaces just %1:
// holdCaption(97) ends in "97% ]".
QString holdCaption(int percent) {
    return QStringLiteral("[ ИДЕТ ФИКСАЦИЯ СИГНАТУРЫ... %1% ]").arg(percent);
}

// The three lines one attempt prints, in order: two when it starts and the third when its answer
// is in. A test that knows how many lines are out therefore knows how far the attempt has come.
QStringList attemptLines(const QString &answer) {
    return {QStringLiteral("[DEBUG_DROVIK] ЗАПУСК ОТПРАВКИ КОНТРАКТА..."),
            QStringLiteral("[DEBUG_DROVIK] TARGET USERNAME: \"neo\""),
            QStringLiteral("[DEBUG_DROVIK] ОТВЕТ ОТ СЕРВЕРА: ") + answer};
}

// Printed once per attempt, so counting it counts attempts even where no request reaches the fake
// service.
const QString attemptLine = QStringLiteral("[DEBUG_DROVIK] ЗАПУСК ОТПРАВКИ КОНТРАКТА...");

// An address on this machine where nothing listens: connections to it are refused at once.
QString closedLoopbackPort() {
    // The system picks a free port for the probe. The number is read while the probe still
    // listens, and the probe closes the port when it goes out of scope at the return.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
}

// Calls back on every paint of a widget of the window it watches.
class PaintSpy : public QObject {
public:
    // The filter sits on the application, not on the window, because a filter on one object would
    // miss the paint events of its children.
    PaintSpy(QWidget *window, std::function<void(QWidget *, const QRegion &)> onPaint)
        : _window(window)
        , _onPaint(std::move(onPaint)) {
        qApp->installEventFilter(this);
    }
    ~PaintSpy() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // The watched object need not be a widget, hence the checked cast. A top-level widget is
        // its own window(), so paints of the window itself are reported too.
        auto *widget = qobject_cast<QWidget *>(watched);
        if (event->type() == QEvent::Paint && widget && widget->window() == _window)
            _onPaint(widget, static_cast<QPaintEvent *>(event)->region());
        // False lets the event go on to the widget. True would swallow the paint, and the spy
        // would change what it observes. The callback runs before the widget paints.
        return false;
    }

private:
    // Not owned, and compared but never dereferenced.
    QWidget *_window;
    std::function<void(QWidget *, const QRegion &)> _onPaint;
};

// A background that differs at every pixel, under a half-black panel: a backdrop painted from the
// wrong place or left stale after a move shows.
class PatternedBackground : public QWidget {
protected:
    // Paints cells 4 wide and 1 high. The cell at x 40, y 10 gets red 280 % 256 = 24, green 50 and
    // blue 50, so a backdrop shifted by a cell or a row has other colours.
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); x += 4)
                painter.fillRect(x, y, 4, 1, QColor((x * 7) % 256, (y * 5) % 256, (x + y) % 256));
    }
};

class HalfBlackPanel : public QWidget {
protected:
    // Alpha 128 leaves about half of the pattern showing through, so a backdrop that lacks either
    // the pattern or the panel differs from the real one.
    void paintEvent(QPaintEvent *) override {
        QPainter(this).fillRect(rect(), QColor(0, 0, 0, 128));
    }
};

// A banner on the half-black panel over the pattern, shown.
struct BannerOverPattern {
    // Held by value, it owns the panel and through it the banner, so the whole scene goes when the
    // struct does.
    PatternedBackground window;
    // Owned by the panel, so it must not be deleted here.
    WarningBanner *banner;

    BannerOverPattern() {
        window.resize(400, 300);
        auto *panel = new HalfBlackPanel;
        panel->setParent(&window);
        // Panel and banner both stand at an offset: the banner's corner is at 13 + 7 = 20, 17 + 11
        // = 28 in the window. A backdrop that left out one of the two offsets would be taken from
        // the wrong part of the pattern.
        panel->setGeometry(13, 17, 360, 260);
        banner = new WarningBanner(QStringLiteral("ВНИМАНИЕ"), panel);
        banner->setGeometry(7, 11, 300, banner->heightForWidth(300));
        // Comes last, so that the children made before are shown along with the window. A child
        // added to a visible parent stays hidden until it is shown itself.
        window.show();
    }
};

} // namespace

class TestLegalScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeService> service;
    std::unique_ptr<TestServices> services;
    std::unique_ptr<DrovikApp> app;
    // Does not own the screen and turns null by itself once the screen is destroyed. The helpers
    // below dereference it, so a test must open a screen first.
    QPointer<LegalScreen> legal;
    // Filled by the sink set in init(), in the order the lines are printed.
    QStringList lines;

    void open(bool legalAccepted) {
        legal = new LegalScreen(*services, QStringLiteral("neo"), QStringLiteral("tok-neo"),
                                legalAccepted);
        app = std::make_unique<DrovikApp>(*services, legal);
        app->resize(1280, 720);
        app->show();
        QVERIFY(QTest::qWaitForWindowExposed(app.get()));
    }

    HoldToSignButton *button() const { return legal->button(); }
    ContractSigning *signing() const { return legal->contractSigning(); }
    // The one animation behind both directions: an end value of 1 means the hold is filling, 0
    // that it is draining. Tests read the direction from there.
    QVariantAnimation *run() const { return signing()->holdController()->animation(); }
    // Scrolls first, because the button lies inside the scrolled clause area and may be out of
    // view.
    void press() {
        legal->clauseArea()->ensureWidgetVisible(button());
        QTest::mousePress(button(), Qt::LeftButton, {}, button()->rect().center());
    }
    // Sent inside the button, so it counts as letting go and not as leaving.
    void release() { QTest::mouseRelease(button(), Qt::LeftButton, {}, button()->rect().center()); }
    // Puts the hold's run at a point of its course.
    void runTo(int ms) { run()->setCurrentTime(ms); }
    // Sees just what the fake service received. A test that points the API at another address has
    // to count printed lines instead.
    qsizetype acceptRequests() const { return service->requestsTo("/legal/accept").size(); }

private slots:
    void init() {
        service = std::make_unique<FakeService>();
        services = std::make_unique<TestServices>(*service);
        lines.clear();
        setDiagnosticSink([this](const QString &line) { lines << line; });
    }
    void cleanup() {
        app.reset();
        legal = nullptr;
        setDiagnosticSink({});
    }

    void clauses() {
        const QList<LegalClause> &clauses = legalClauses();
        QCOMPARE(clauses.size(), 12);
        for (qsizetype i = 0; i < clauses.size(); ++i) {
            // The full stop and blank belong to the check: without them the first clause's "1"
            // would also match a heading that starts with "10" or "12".
            QVERIFY(clauses[i].heading.startsWith(QString::number(i + 1) + ". "));
            QVERIFY2(clauses[i].body.size() >= 190 && clauses[i].body.size() <= 390,
                     qPrintable(clauses[i].heading));
        }
    }

    // The clause panel is 900 wide where there is room, as wide as the view where there is not,
    // and centred.
    void panelWidthFollowsTheView_data() {
        QTest::addColumn<int>("viewWidth");
        QTest::addColumn<int>("panelWidth");
        QTest::newRow("wide") << 1280 << 900;
        // The boundary: at 900 the panel's full width and the view's width are the same, so both
        // rules must agree.
        QTest::newRow("just wide enough") << 900 << 900;
        QTest::newRow("narrow") << 700 << 700;
    }
    void panelWidthFollowsTheView() {
        QFETCH(int, viewWidth);
        QFETCH(int, panelWidth);
        open(false);
        app->resize(viewWidth, 720);
        QWidget *panel = legal->clauseArea()->parentWidget();
        // The layout may follow the resize only through the event loop, so the width is awaited.
        QTRY_COMPARE(panel->width(), panelWidth);
        // One pixel is allowed for integer halves. A panel of 900 filling a view of 900 has its
        // centre at 899 / 2 = 449, while half the view is 450.
        QVERIFY(qAbs(panel->mapTo(legal, panel->rect().center()).x() - legal->width() / 2) <= 1);
    }

    void layout() {
        open(false);
        QScrollArea *area = legal->clauseArea();
        QCOMPARE(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QVERIFY(area->verticalScrollBar()->isVisible());
        QCOMPARE(area->verticalScrollBar()->width(), 6);
        QWidget *panel = area->parentWidget();
        QCOMPARE(panel->width(), 900);
        // The scroll bar stands 2 from the panel's right edge.
        const QRect bar(area->verticalScrollBar()->mapTo(panel, QPoint(0, 0)),
                        area->verticalScrollBar()->size());
        // right() is the last pixel inside the bar, so it is measured against the panel's last
        // pixel, 899. A bar 6 wide with its right at 897 leaves 2.
        QCOMPARE(panel->width() - 1 - bar.right(), 2);
        QCOMPARE(button()->width(), legal->banner()->width());
        QCOMPARE(button()->height(), 70);
        QCOMPARE(button()->look(), Look::hold);
        QCOMPARE(button()->accessibleName().isEmpty(), false);
        QVERIFY(button()->accessibleDescription().contains(QStringLiteral("Пробел")));
    }

    // With the contract already accepted, neither pointer nor key may start a hold, and the hidden
    // banner must not keep its animation running.
    void acceptedProfileShowsTheActiveContract() {
        open(true);
        QCOMPARE(button()->look(), Look::accepted);
        QVERIFY(!legal->banner()->isVisible());
        QCOMPARE(legal->banner()->pulse()->state(), QAbstractAnimation::Stopped);
        press();
        QTest::keyPress(button(), Qt::Key_Space);
        QVERIFY(!signing()->holdController()->isRunning());
        QCOMPARE(signing()->holdProgress(), 0.0);
        release();
        // Only time shows that no request is on its way to the service.
        QTest::qWait(100);
        QCOMPARE(acceptRequests(), 0);
        QCOMPARE(button()->look(), Look::accepted);
    }

    // The accepted look's column, read from the picture: shield, a 10 gap, the title, a 5 gap and
    // the note, inside 2 of border and 20 of margin; each part's ink lies within its own block.
    void acceptedLookStacksItsColumn() {
        open(true);
        legal->clauseArea()->ensureWidgetVisible(button());
        const QImage look = button()->grab().toImage();
        QFont titleFont = Theme::font(18, Theme::Weight::bold);
        titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 2);
        const QFontMetrics title(titleFont);
        const QFontMetrics note(Theme::font(12));
        // A line is as high as its font, fractions and all, rounded up once for the block.
        const auto lineHeight = [](const QFont &font) {
            return int(std::ceil(QFontMetricsF(font).height()));
        };
        const int shieldTop = 2 + 20;
        const int titleTop = shieldTop + 40 + 10;
        const int noteTop = titleTop + lineHeight(titleFont) + 5;
        QCOMPARE(look.height(), noteTop + lineHeight(Theme::font(12)) + 20 + 2);

        // The ink of one colour between two heights, inside the border.
        const auto ink = [&look](const QColor &colour, int top, int bottom) {
            return PixelProbe::boundsWhere(look, PixelProbe::near(colour, 40),
                                           QRect(3, top, look.width() - 6, bottom - top));
        };
        const QRect shield = ink(Theme::terminalGreen, 3, titleTop);
        QVERIFY(shield.top() >= shieldTop && shield.bottom() < shieldTop + 40);
        const QRect titleInk = ink(Theme::terminalGreen, titleTop, noteTop);
        QVERIFY2(titleInk.top() - titleTop <= title.ascent() - title.capHeight() + 1,
                 qPrintable(QString::number(titleInk.top() - titleTop)));
        const QRect noteInk = ink(Theme::darkGreen, noteTop, look.height() - 3);
        QVERIFY2(noteInk.top() - noteTop <= note.ascent() - note.capHeight() + 1,
                 qPrintable(QString::number(noteInk.top() - noteTop)));
        QVERIFY(noteInk.bottom() < noteTop + note.height());
    }

    void percentIsCutNotRounded_data() {
        QTest::addColumn<double>("progress");
        QTest::addColumn<int>("percent");
        // Rounding would give 98 here and 100 for 0.999. Cutting keeps 100% for a progress of 1.
        QTest::newRow("0.979") << 0.979 << 97;
        QTest::newRow("0.5") << 0.5 << 50;
        QTest::newRow("0.004") << 0.004 << 0;
        QTest::newRow("0.999") << 0.999 << 99;
        QTest::newRow("1") << 1.0 << 100;
    }
    void percentIsCutNotRounded() {
        QFETCH(double, progress);
        QFETCH(int, percent);
        QCOMPARE(HoldToSignButton::wholePercent(progress), percent);
        // Covers the low end too: 0.004 must give the caption with 0%, not the idle caption.
        QCOMPARE(HoldToSignButton::holdCaption(progress), holdCaption(percent));
    }

    void holdShowsTheCutPercentage() {
        open(false);
        QCOMPARE(HoldToSignButton::holdCaption(button()->progress()), idleCaption);
        press();
        // A full run takes 2000 ms at an even rate, so 1958 ms is 1958 / 2000 = 0.979, just under
        // the 0.98 at which signing starts.
        runTo(1958);
        QCOMPARE(signing()->holdProgress(), 0.979);
        QCOMPARE(HoldToSignButton::holdCaption(button()->progress()), holdCaption(97));
        QCOMPARE(button()->look(), Look::hold);
        release();
    }

    void releaseBelowTheThresholdDrainsToIdle() {
        open(false);
        press();
        runTo(1940);
        QCOMPARE(signing()->holdProgress(), 0.97);
        release();
        QVERIFY(signing()->holdController()->isRunning());
        QCOMPARE(run()->endValue().toDouble(), 0.0);
        // Back from where the hold stood, at the rate of a full run in 2 s.
        QVERIFY2(qAbs(run()->duration() - 1940) <= 40,
                 qPrintable(QString::number(run()->duration())));
        // 8 ms before the end the fill is about 8 / 2000 = 0.004: more than nothing, yet cut to
        // 0%, so the caption is not the idle one yet.
        runTo(run()->duration() - 8);
        QVERIFY(signing()->holdProgress() > 0);
        QCOMPARE(HoldToSignButton::holdCaption(button()->progress()), holdCaption(0));
        runTo(run()->duration());
        QCOMPARE(signing()->holdProgress(), 0.0);
        QCOMPARE(HoldToSignButton::holdCaption(button()->progress()), idleCaption);
        // Only time shows that no request is on its way to the service.
        QTest::qWait(50);
        QCOMPARE(acceptRequests(), 0);
        QVERIFY(lines.isEmpty());
    }

    void pressWhileDrainingContinuesFromTheFill() {
        open(false);
        press();
        runTo(1000);
        release();
        // The fill of 0.5 drains in about 1000 ms, so halfway it stands near 0.25. The bounds
        // leave room for time passing in between.
        runTo(run()->duration() / 2);
        const double drained = signing()->holdProgress();
        QVERIFY(drained > 0.2 && drained < 0.3);
        press();
        QCOMPARE(signing()->holdProgress(), drained);
        QCOMPARE(run()->startValue().toDouble(), drained);
        QCOMPARE(run()->endValue().toDouble(), 1.0);
        // Only the rest of the fill is run: from 0.25 it takes 0.75 * 2000 = 1500 ms. A full 2000
        // ms would make the fill slower after an interruption.
        QVERIFY(qAbs(run()->duration() - (1 - drained) * 2000) <= 1);
        // 200 ms of 1500 bring a fill of 0.25 to about 0.35.
        runTo(200);
        QVERIFY(signing()->holdProgress() > drained);
        release();
    }

    void spaceHoldsLikeThePointer() {
        open(false);
        // Keyboard focus takes effect only in the active window, so the window is activated, and
        // that awaited, before setFocus().
        app->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(app.get()));
        button()->setFocus();
        QTest::keyPress(button(), Qt::Key_Space);
        QVERIFY(signing()->holdController()->isRunning());
        QCOMPARE(run()->endValue().toDouble(), 1.0);
        // A held key repeats as release and press pairs, which change nothing.
        QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ", true);
        QKeyEvent repeatPress(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
        QApplication::sendEvent(button(), &repeatRelease);
        QApplication::sendEvent(button(), &repeatPress);
        QCOMPARE(run()->endValue().toDouble(), 1.0);
        runTo(500);
        // This release carries no repeat mark and so does end the hold: the run turns towards 0.
        QTest::keyRelease(button(), Qt::Key_Space);
        QCOMPARE(run()->endValue().toDouble(), 0.0);
    }

    // The outline shows focus that the keyboard moved to the button, never focus a hold with the
    // pointer gave it, and a press of the pointer takes it away.
    void focusOutlineForKeyboardFocusOnly() {
        open(false);
        app->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(app.get()));
        legal->clauseArea()->ensureWidgetVisible(button());
        // The button once the hold has run back to 0.
        const auto idleLook = [this] {
            if (signing()->holdController()->isRunning())
                runTo(run()->duration());
            return button()->grab().toImage();
        };
        button()->clearFocus();
        const QImage unfocused = idleLook();

        press();
        release();
        QVERIFY(button()->hasFocus());
        QCOMPARE(idleLook(), unfocused);

        button()->clearFocus();
        button()->setFocus(Qt::TabFocusReason);
        QVERIFY(idleLook() != unfocused);
        press();
        release();
        QVERIFY(button()->hasFocus());
        QCOMPARE(idleLook(), unfocused);
    }

    void leavingThePointerCancelsTheHold() {
        open(false);
        press();
        QCOMPARE(run()->endValue().toDouble(), 1.0);
        runTo(500);
        // 20 below the button's lower edge with the mouse button still down: the hold must drain
        // without waiting for a release.
        QTest::mouseMove(button(), QPoint(button()->width() / 2, button()->height() + 20));
        QCOMPARE(run()->endValue().toDouble(), 0.0);
        release();
    }

    void acceptanceSendsOneRequest() {
        service->script("/legal/accept", ScriptedReply::json(200, jsonLiteral("{'ok':true}"), 100));
        open(false);
        press();
        runTo(1959);
        QCOMPARE(button()->look(), Look::hold);
        runTo(1960);
        QVERIFY(signing()->isSigning());
        QCOMPARE(button()->look(), Look::signing);
        // The pointer does nothing while the request runs.
        release();
        press();
        release();
        QTRY_VERIFY(signing()->isAccepted());
        QCOMPARE(button()->look(), Look::accepted);
        QVERIFY(!legal->banner()->isVisible());
        QCOMPARE(legal->banner()->pulse()->state(), QAbstractAnimation::Stopped);
        QCOMPARE(signing()->holdProgress(), 1.0);
        QVERIFY(!signing()->holdController()->isRunning());
        // Only time shows that no second request is on its way to the service.
        QTest::qWait(150);
        press();
        QCOMPARE(signing()->holdProgress(), 1.0);
        QCOMPARE(acceptRequests(), 1);
        QCOMPARE(service->requestsTo("/legal/accept").first().body,
                 jsonLiteral("{'username':'neo'}"));
        QCOMPARE(service->requestsTo("/legal/accept").first().header("Authorization"),
                 QByteArray("Bearer tok-neo"));
        QCOMPARE(lines, attemptLines("{success: true, data: {ok: true}}"));
    }

    void refusalTriesOnceMoreThenDrains() {
        service->script("/legal/accept",
                        ScriptedReply::json(403, jsonLiteral("{'error':'DENIED'}"), 100));
        open(false);
        // The button's look at each of its paints, with the number of lines printed by then.
        QList<QPair<Look, qsizetype>> painted;
        // Declared after the list it fills and therefore destroyed first, so the callback never
        // writes to a list that is gone.
        PaintSpy spy(app.get(), [&](QWidget *widget, const QRegion &) {
            if (widget == button())
                painted << qMakePair(button()->look(), lines.size());
        });
        press();
        runTo(1960);
        release(); // ignored while signing
        QTRY_VERIFY_WITH_TIMEOUT(!signing()->isSigning(), 2000);
        // The first refusal started the second attempt at once: the waiting look never left.
        QVERIFY(painted.contains(qMakePair(Look::signing, qsizetype(5))));
        // From the second line (first attempt started) up to the fifth (second still waiting), any
        // other look would be a flicker between the attempts. Before and after that range the hold
        // look is allowed.
        for (const auto &[look, printed] : std::as_const(painted))
            QVERIFY(printed < 2 || printed >= 6 || look == Look::signing);
        QCOMPARE(button()->look(), Look::hold);
        QCOMPARE(run()->endValue().toDouble(), 0.0);
        QVERIFY(signing()->holdProgress() < ContractSigning::signingThreshold);
        runTo(run()->duration());
        QCOMPARE(HoldToSignButton::holdCaption(button()->progress()), idleCaption);
        // Only time shows that no third attempt is on its way to the service.
        QTest::qWait(200);
        QCOMPARE(acceptRequests(), 2);
        QCOMPARE(lines, attemptLines("{success: false, error: DENIED}") +
                            attemptLines("{success: false, error: DENIED}"));
        // Nothing tells the operator.
        QVERIFY(!app->notice()->isVisible());
        // Searches the text of every label on the screen, so the service's error may not turn up
        // anywhere on it.
        for (const QLabel *label : legal->findChildren<QLabel *>())
            QVERIFY(!label->text().contains(QStringLiteral("DENIED")));
        // And the button can be held again.
        press();
        QVERIFY(signing()->holdController()->isRunning());
        QCOMPARE(run()->endValue().toDouble(), 1.0);
        release();
    }

    // However fast the refusal, one hold makes two attempts and no more; the next hold makes two
    // of its own.
    void everyHoldMakesTwoAttempts_data() {
        QTest::addColumn<QString>("baseUrl"); // empty: the fake service, which refuses at once
        QTest::newRow("refused at once") << QString();
        QTest::newRow("connection refused") << closedLoopbackPort();
        QTest::newRow("address refused before sending") << QStringLiteral("http://192.0.2.1");
    }
    void everyHoldMakesTwoAttempts() {
        QFETCH(QString, baseUrl);
        service->script("/legal/accept", ScriptedReply::json(403, jsonLiteral("{'error':'NO'}")));
        if (!baseUrl.isEmpty())
            services = std::make_unique<TestServices>(baseUrl);
        open(false);
        for (int hold = 1; hold <= 2; ++hold) {
            press();
            runTo(run()->duration()); // held to the end: the refusal meets the fill at 100%
            // Even a refusal that comes back inside the call retries only from the event loop.
            QCOMPARE(lines.count(attemptLine), qsizetype(2 * hold - 1));
            QVERIFY(signing()->isSigning());
            release();
            QTRY_VERIFY(!signing()->isSigning());
            QCOMPARE(button()->look(), Look::hold);
            QCOMPARE(run()->endValue().toDouble(), 0.0);
            runTo(run()->duration());
            QCOMPARE(signing()->holdProgress(), 0.0);
            QCOMPARE(lines.count(attemptLine), qsizetype(2 * hold));
            if (baseUrl.isEmpty())
                QCOMPARE(acceptRequests(), qsizetype(2 * hold));
        }
    }

    // A service that drops the connection fails every attempt at once. One press, by the pointer
    // or by Space, makes two attempts; held on after the second failure it changes nothing, the
    // fill runs back to 0 under it, and only a new press signs again.
    void onePressSignsAtMostTwice_data() {
        QTest::addColumn<bool>("bySpace");
        QTest::addColumn<int>("releasedAtMs");
        for (const bool bySpace : {false, true})
            for (const int releasedAtMs : {2000, 2400, 5000, 10000})
                QTest::addRow("%s released at %d ms", bySpace ? "Space" : "pointer", releasedAtMs)
                    << bySpace << releasedAtMs;
    }
    void onePressSignsAtMostTwice() {
        QFETCH(bool, bySpace);
        QFETCH(int, releasedAtMs);
        ScriptedReply dropped;
        dropped.writeRaw = [](QTcpSocket *socket) { socket->abort(); };
        service->script("/legal/accept", dropped);
        open(false);
        app->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(app.get()));
        legal->clauseArea()->ensureWidgetVisible(button());
        button()->setFocus(Qt::TabFocusReason);
        const auto hold = [&] {
            if (bySpace)
                QTest::keyPress(button(), Qt::Key_Space);
            else
                press();
        };
        const auto letGo = [&] {
            if (bySpace)
                QTest::keyRelease(button(), Qt::Key_Space);
            else
                release();
        };
        // What the window system sends while the press lasts, from fromMs to toMs after it began:
        // for a held key, its auto-repeat (X11's default: after 660 ms, 25 pairs a second); for
        // the pointer, small movements inside the button.
        const auto heldOn = [&](int fromMs, int toMs) {
            const int firstRepeatMs = 660;
            const int repeatEveryMs = 40;
            for (int atMs = std::max(fromMs, firstRepeatMs); atMs < toMs; atMs += repeatEveryMs) {
                if (bySpace) {
                    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ", true);
                    QKeyEvent down(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
                    QCoreApplication::sendEvent(button(), &up);
                    QCoreApplication::sendEvent(button(), &down);
                } else {
                    const QPoint nudge((atMs / repeatEveryMs) % 2 ? 3 : -3, 0);
                    QTest::mouseMove(button(), button()->rect().center() + nudge);
                }
            }
        };

        hold();
        const int thresholdMs = 1960;
        heldOn(0, thresholdMs);
        runTo(thresholdMs);
        QVERIFY(signing()->isSigning());
        QTRY_VERIFY(!signing()->isSigning());
        QCOMPARE(lines.count(attemptLine), 2);
        // Still held: the fill runs back all the same, for as long as the press lasts.
        QVERIFY(button()->isHeld());
        QCOMPARE(run()->endValue().toDouble(), 0.0);
        heldOn(thresholdMs, releasedAtMs);
        QVERIFY(button()->isHeld());
        QCOMPARE(run()->endValue().toDouble(), 0.0);
        runTo(std::min(releasedAtMs - thresholdMs, run()->duration()));
        QCOMPARE(button()->look(), Look::hold);
        QVERIFY(signing()->holdProgress() < ContractSigning::signingThreshold);
        letGo();
        if (signing()->holdController()->isRunning())
            runTo(run()->duration());
        QCOMPARE(signing()->holdProgress(), 0.0);
        QCOMPARE(HoldToSignButton::holdCaption(button()->progress()), idleCaption);
        QCOMPARE(lines.count(attemptLine), 2);
        QCOMPARE(acceptRequests(), 2);

        // A new press is a new hold, with two attempts of its own.
        hold();
        runTo(thresholdMs);
        QTRY_VERIFY(!signing()->isSigning());
        letGo();
        QCOMPARE(acceptRequests(), 4);
    }

    void linesGoToStandardOutputWhole() {
        // Takes away the sink set by init(), so the lines go to standard output, where the capture
        // can read them.
        setDiagnosticSink({});
        service->script("/legal/accept", ScriptedReply::json(200, "{}"));
        open(false);
        OutputCapture capture;
        press();
        runTo(1960);
        // Waits without a checking macro, because such a macro would leave the function on failure
        // while output is still captured. The result is checked after finish(), when Qt Test's own
        // report can get out again.
        const bool accepted = QTest::qWaitFor([this] { return signing()->isAccepted(); }, 3000);
        const QByteArray output = capture.finish();
        QVERIFY(accepted);
        QByteArray expected;
        for (const QString &line : attemptLines("{success: true, data: {}}"))
            expected += line.toUtf8() + '\n';
        // Looks for the three lines as one unbroken block, so a line that is split, reordered or
        // mixed with other output fails. Output before and after the block is allowed.
        QVERIFY2(output.contains(expected), output.constData());
    }

    void leavingTheModuleWhileSigningTouchesNothing() {
        service->script("/legal/accept", ScriptedReply::json(200, "{}", 300));
        auto *console = new DrovikDashboardScreen(
            *services, ConsoleProfile{"neo", "0", "ТОМАС", "АНДЕРСОН", std::nullopt, false});
        app = std::make_unique<DrovikApp>(*services, console);
        app->resize(1280, 720);
        app->show();
        QVERIFY(QTest::qWaitForWindowExposed(app.get()));
        auto choose = [&](int index) {
            SidebarItem *item = console->menuItems().value(index);
            console->findChild<ConsoleSidebar *>()->menuArea()->ensureWidgetVisible(item);
            QTest::mouseClick(item, Qt::LeftButton, {}, item->rect().center());
        };

        choose(11);
        legal = qobject_cast<LegalScreen *>(console->activeModule());
        QVERIFY(legal);
        QPointer<LegalScreen> left(legal);
        press();
        runTo(1960);
        QVERIFY(signing()->isSigning());
        choose(0);
        QVERIFY(qobject_cast<HomeTerminal *>(console->activeModule()));
        QTRY_VERIFY(!left);
        QTRY_COMPARE(lines.size(), 3);
        QCOMPARE(lines, attemptLines("{success: true, data: {}}"));
        QCOMPARE(acceptRequests(), 1);
        QVERIFY(qobject_cast<HomeTerminal *>(console->activeModule()));

        // The acceptance lived and died with that view; the console still says not accepted.
        choose(11);
        legal = qobject_cast<LegalScreen *>(console->activeModule());
        QVERIFY(legal);
        QVERIFY(!signing()->isAccepted());
        QCOMPARE(button()->look(), Look::hold);
        QVERIFY(legal->banner()->isVisible());
    }

    // The banner paints a picture of itself at the pulse's opacity: the frame follows the
    // opacity, and a new width lays the banner out anew, as one made at that width.
    void bannerLookFollowsOpacityAndWidth() {
        const QString text = QStringLiteral("ВНИМАНИЕ: БЕЗ ПРИНЯТИЯ ДАННЫХ УСЛОВИЙ");
        WarningBanner resized(text);
        WarningBanner fresh(text);
        // Reads the leftmost pixel at half height, which lies on the frame. Its alpha is 0.8 * 255
        // = 204 at full opacity and a fifth of that, about 41, at 0.2.
        const auto frameAlpha = [](WarningBanner &banner, int ms) {
            banner.pulse()->setCurrentTime(ms);
            return PixelProbe::grab(&banner).pixelColor(0, banner.height() / 2).alpha();
        };
        resized.resize(600, resized.heightForWidth(600));
        QVERIFY(qAbs(frameAlpha(resized, 1000) - 204) <= 2); // 80% at full opacity
        QVERIFY(qAbs(frameAlpha(resized, 0) - 41) <= 2);     // and at 20%
        resized.resize(200, resized.heightForWidth(200));
        fresh.resize(resized.size());
        QVERIFY(resized.height() > resized.heightForWidth(600)); // the text wraps anew
        // The last frameAlpha() call put the pulse back to 0, where an animation also begins, so
        // both banners have the same opacity and differ only if their layouts do.
        QCOMPARE(PixelProbe::grab(&resized), PixelProbe::grab(&fresh));
    }

    // Where the banner puts no ink (its padding), it shows what its ancestors paint beneath it,
    // also after it has moved.
    void bannerShowsWhatLiesBeneathIt() {
        BannerOverPattern scene;
        QWidget &window = scene.window;
        WarningBanner *banner = scene.banner;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        banner->pulse()->setCurrentTime(1000);

        // Two pixels beyond the border, to stay clear of the frame's inner edge.
        const int inset = WarningBanner::borderWidth + 2;
        for (const QPoint place : {QPoint(7, 11), QPoint(31, 150)}) {
            banner->move(place);
            banner->show();
            // Two pictures of the same window, with and without the banner. Where it puts no ink
            // they must be equal, whatever lies beneath.
            const QImage shown = PixelProbe::grab(&window);
            banner->hide();
            const QImage beneath = PixelProbe::grab(&window);
            const QRect padding(banner->mapTo(&window, QPoint(inset, inset)),
                                QSize(banner->width() - 2 * inset, WarningBanner::paddingY - 4));
            QCOMPARE(shown.copy(padding), beneath.copy(padding));
            // Moved up by inset + 1, the strip starts one pixel above the banner and so takes in
            // its top frame. This shows that the banner was in the first picture; without it two
            // pictures lacking the banner would pass.
            QVERIFY(shown.copy(padding.translated(0, -inset - 1)) !=
                    beneath.copy(padding.translated(0, -inset - 1))); // the frame is there
        }
    }

    // A pulse step repaints the banner only where it puts ink, and the window keeps the picture a
    // whole repaint makes: at each step, and after the banner has moved while shown (a move may
    // carry its old pixels along, backdrop and all).
    void bannerStepRepaintsOnlyItsInk() {
        BannerOverPattern scene;
        QWidget &window = scene.window;
        WarningBanner *banner = scene.banner;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Paused, the pulse moves only when the test sets its time, so each repaint belongs to a
        // known step.
        banner->pulse()->pause();
        QRegion repainted;
        PaintSpy spy(&window, [&](QWidget *widget, const QRegion &region) {
            if (widget == banner)
                repainted += region;
        });
        // What the window has gathered from its partial repaints, unlike a grab, which paints
        // everything anew. The cast needs a platform whose backing store draws into a QImage. The
        // conversion gives the picture a fixed pixel format for the comparison.
        const auto store = [&] {
            return dynamic_cast<const QImage *>(window.backingStore()->paintDevice())
                ->convertToFormat(QImage::Format_ARGB32);
        };

        // A point just inside the border where the banner has no ink, so it is repainted only when
        // the whole banner is.
        const QPoint padding(WarningBanner::borderWidth + 4, WarningBanner::borderWidth + 4);
        for (const QPoint place : {QPoint(31, 150), QPoint(7, 11)}) {
            banner->move(place);
            bool firstStepHere = true;
            for (const int ms : {500, 1000, 1500, 1900}) {
                // Cleared before each step, or the previous step's region would satisfy the wait
                // below before the new paint has happened.
                repainted = QRegion();
                banner->pulse()->setCurrentTime(ms);
                QTRY_VERIFY(!repainted.isEmpty());
                // The first step at a new place repaints in full.
                QCOMPARE(repainted.contains(padding), firstStepHere);
                firstStepHere = false;
                const QRect area(banner->mapTo(&window, QPoint()), banner->size());
                QCOMPARE(store().copy(area), PixelProbe::grab(&window).copy(area));
            }
        }
    }

    void bannerPulsesAndRepaintsOnlyItself() {
        open(false);
        WarningBanner *banner = legal->banner();
        QVariantAnimation *pulse = banner->pulse();
        QCOMPARE(pulse->state(), QAbstractAnimation::Running);
        // Up from 0.2 to 1 in the first second and back in the next. Halfway up it stands at 0.2 +
        // 0.8 / 2 = 0.6. The last point is 1999 ms, just inside the 2 s course.
        const QList<QPair<int, double>> course{
            {0, 0.2}, {500, 0.6}, {1000, 1.0}, {1500, 0.6}, {2000 - 1, 0.2}};
        for (const auto &[ms, opacity] : course) {
            pulse->setCurrentTime(ms);
            QVERIFY2(qAbs(banner->opacity() - opacity) < 0.01,
                     qPrintable(QStringLiteral("%1 ms: %2").arg(ms).arg(banner->opacity())));
        }
        // Ease-in-out: slow at the ends, fast in the middle.
        pulse->setCurrentTime(100);
        const double nearEnd = banner->opacity() - 0.2;
        pulse->setCurrentTime(500);
        const double middle = banner->opacity();
        pulse->setCurrentTime(600);
        // At an even rate both 100 ms stretches would add 0.08, and 0.08 is not more than twice
        // 0.08, so a linear pulse fails here.
        QVERIFY(banner->opacity() - middle > 2 * nearEnd);

        legal->clauseArea()->ensureWidgetVisible(banner);
        // The repaints the scroll asked for go first; nothing marks when they are done.
        QTest::qWait(100);
        QList<QRect> painted;
        QSet<QWidget *> paintedWidgets;
        {
            // Regions come in the widget's own coordinates and are mapped to the window, where
            // they can be compared with the banner's place. The spy stops watching at the end of
            // the block.
            PaintSpy spy(app.get(), [&](QWidget *widget, const QRegion &region) {
                const QRect area = region.boundingRect();
                painted << QRect(widget->mapTo(app.get(), area.topLeft()), area.size());
                paintedWidgets << widget;
            });
            // What the pulse repaints shows over a stretch of its run, which only time brings.
            QTest::qWait(300);
        }
        // Not even the widgets beneath it: it paints them from a picture.
        QCOMPARE(paintedWidgets, QSet<QWidget *>{banner});
        const QRect bannerArea(banner->mapTo(app.get(), QPoint(0, 0)), banner->size());
        QVERIFY(!painted.isEmpty());
        for (const QRect &area : std::as_const(painted))
            QVERIFY2(bannerArea.contains(area), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                               .arg(area.x())
                                                               .arg(area.y())
                                                               .arg(area.width())
                                                               .arg(area.height())));

        // Hiding the screen must stop the pulse, so that a screen out of sight costs no animation
        // steps.
        legal->hide();
        QCOMPARE(pulse->state(), QAbstractAnimation::Stopped);
    }
};

// Creates a full QApplication, which widgets need. The moc file is included because the class with
// Q_OBJECT is defined in this source file.
QTEST_MAIN(TestLegalScreen)
#include "tst_legal_screen.moc"
