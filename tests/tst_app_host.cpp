/*
 * Drives the application's main window the way a user meets it, with synthetic clicks, grabbed
 * pixels and measured times. Before each test a new 1280x720 window with one empty screen is shown
 * and waited for. Many effects end only after a fade or a deferred deletion, so the tests poll
 * with the event loop running and watch widgets that may vanish through QPointer. Checks that must
 * hold during a fade come straight after the call that starts it. Icon, geometry and backing store
 * are tested apart from that window.
 */
#include <QBackingStore>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <QElapsedTimer>
#include <QPushButton>
#include <QSignalSpy>

#include "animations.h"
#include "app/drovik_app.h"
#include "app/modal_overlay.h"
#include "app/notice_bar.h"
#include "app/window_placement.h"
#include "kit/theme.h"
#include "platform/backing_store_warm_up.h"
#include "test_services.h"

using namespace std::chrono_literals;

class TestAppHost : public QObject {
    Q_OBJECT

    TestServices services;
    // Declared after the services it is built on, so it is destroyed before them.
    std::unique_ptr<DrovikApp> app;
    QPointer<QWidget> firstScreen;

private slots:
    // The screen is handed over to the window, which later deletes it, so the test only keeps a
    // guarded pointer. Waiting for exposure matters because a window that is not shown changes
    // screens without a transition.
    void init() {
        firstScreen = new QWidget;
        app = std::make_unique<DrovikApp>(services, firstScreen);
        app->resize(1280, 720);
        app->show();
        QVERIFY(QTest::qWaitForWindowExposed(app.get()));
    }
    // QTest runs this even after a failed test, so the old window is gone before the next one is
    // made.
    void cleanup() { app.reset(); }

    void replacingAScreenLeavesNoWayBack() {
        auto *second = new QWidget;
        app->replaceScreen(second);
        QCOMPARE(app->currentScreen(), second);
        QVERIFY(DrovikApp::isShown(second));
        // The old screen is not deleted within the call, so its end is polled for.
        QTRY_VERIFY(!firstScreen);
        QCOMPARE(second->geometry(), app->rect());
    }

    void modalCoversTheWholeWindowUntilClosed() {
        auto *dialog = new QLineEdit;
        dialog->setFixedSize(550, 300);
        app->openModal(dialog);
        QCOMPARE(app->modalDialog(), dialog);
        // The screen below is disabled as soon as the dialog opens, so neither keys nor clicks
        // reach it.
        QVERIFY(!firstScreen->isEnabled());

        // The backdrop reaches the top-left corner, where the title bar lies, and darkens it.
        QTRY_VERIFY(animationsEnded(app.get()));
        // childAt() gives the topmost child at that point. Anything but the screen means that the
        // overlay reaches even this corner.
        QWidget *atCorner = app->childAt(5, 5);
        QVERIFY(atCorner && atCorner != firstScreen);
        const QColor corner = app->grab().toImage().pixelColor(5, 5);
        QVERIFY2(corner.red() <= 2 && corner.green() <= 2, qPrintable(corner.name()));

        // A click on the backdrop must not dismiss the dialog; only closeModal() does.
        QTest::mouseClick(atCorner, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(app->modalDialog(), dialog);
        QCOMPARE(dialog->geometry().center(), app->rect().center());

        QPointer<QWidget> closing(dialog);
        app->closeModal();
        // The dialog stops being the current one at once, while its widget lives on until the fade
        // is over. The screen is usable again only after that.
        QVERIFY(!app->modalDialog());
        QTRY_VERIFY_WITH_TIMEOUT(!closing, 1000);
        QVERIFY(firstScreen->isEnabled());
    }

    // What lies beneath a fading dialog takes clicks only once the fade has ended: a click meant
    // for the dialog's last moment must not land on the screen.
    void theScreenTakesClicksOnceTheDialogHasFaded() {
        auto *button = new QPushButton("under the dialog");
        app->replaceScreen(button);
        QSignalSpy clicks(button, &QAbstractButton::clicked);
        app->openModal(new QLabel("dialog"));
        QTRY_VERIFY(animationsEnded(app.get()));
        app->closeModal();
        QElapsedTimer fading;
        fading.start();
        // Sent right after closeModal(), while the dialog is still fading: the button must be
        // disabled and count nothing. The later click is then the only one, so the total is 1.
        QTest::mouseClick(app.get(), Qt::LeftButton, {}, QPoint(40, 40));
        QVERIFY(!button->isEnabled());
        QCOMPARE(clicks.size(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 1000);
        QVERIFY(fading.elapsed() >= ModalOverlay::fadeMs);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks.size(), 1);
    }

    // The dialog's fades and the page transition take their 300 ms, never less, and a fade only
    // ever moves towards its end: its opacity, read on every turn of the event loop, never goes
    // back.
    void fadesAndTransitionsTakeTheirTime_data() {
        // The names select the action to time; the test body compares them as text.
        QTest::addColumn<QString>("what");
        QTest::newRow("dialog opening") << "opening";
        QTest::newRow("dialog closing") << "closing";
        QTest::newRow("page transition") << "transition";
    }
    void fadesAndTransitionsTakeTheirTime() {
        QFETCH(QString, what);
        // A closing fade needs an open dialog at rest. The opening effect is removed when its fade
        // ends, so waiting for that keeps the opening out of the measured time.
        if (what == u"closing") {
            app->openModal(new QLabel("dialog"));
            QTRY_VERIFY(!app->findChild<ModalOverlay *>()->graphicsEffect());
        }
        QElapsedTimer clock;
        clock.start();
        if (what == u"transition")
            app->replaceScreen(new QWidget);
        else if (what == u"opening")
            app->openModal(new QLabel("dialog"));
        else
            app->closeModal();
        QPointer<ModalOverlay> overlay = app->findChild<ModalOverlay *>();
        // A transition runs as long as the window has one. A dialog's fade runs while its overlay
        // carries an effect; after closing, the overlay itself is gone and the guarded pointer
        // turns null.
        const auto running = [&] {
            if (what == u"transition")
                return app->transition() != nullptr;
            return overlay && overlay->graphicsEffect() != nullptr;
        };
        // Gives -1 when there is no opacity effect, as in the transition row, which has no
        // overlay. The direction check skips such values.
        const auto opacity = [&] {
            const auto *effect = qobject_cast<QGraphicsOpacityEffect *>(
                overlay ? overlay->graphicsEffect() : nullptr);
            return effect ? effect->opacity() : -1.0;
        };
        double last = opacity();
        // The 2000 ms limit keeps a stuck animation from hanging the test; the check after the
        // loop then fails.
        while (running() && clock.elapsed() < 2000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            const double now = opacity();
            // Equal readings are fine, since several turns may fall within one animation step.
            // When closing, 0.6 after 0.7 passes and 0.7 after 0.6 fails.
            if (now >= 0 && last >= 0)
                QVERIFY2(what == u"closing" ? now <= last : now >= last,
                         qPrintable(QStringLiteral("%1 after %2").arg(now).arg(last)));
            if (now >= 0)
                last = now;
        }
        QVERIFY(!running());
        QVERIFY2(clock.elapsed() >= 300, qPrintable(QString::number(clock.elapsed())));
    }

    // The block must pass to a screen that arrives in the middle of a fade, not just stay on the
    // one the dialog was opened over.
    void screenReplacedUnderAClosingDialogTakesInputOnceItHasFaded() {
        app->openModal(new QLabel("dialog"));
        app->closeModal();
        auto *console = new QWidget;
        app->replaceScreen(console);
        QVERIFY(!console->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(console->isEnabled(), 1000);
    }

    void aDialogOpenedDuringAFadeKeepsTheScreenBlocked() {
        app->openModal(new QLabel("first"));
        // Taken before closing, because afterwards modalDialog() no longer leads to this overlay.
        const QPointer<QWidget> firstOverlay = app->modalDialog()->parentWidget();
        app->closeModal();
        app->openModal(new QLabel("second"));
        // When the first overlay's fade ends it would normally free the screen; with a second
        // dialog open it must not.
        QTRY_VERIFY(!firstOverlay);
        QVERIFY(app->modalDialog());
        QVERIFY(!firstScreen->isEnabled());
    }

    // The new screen fades and zooms in over a picture of the old one; it takes every click from
    // the start, and nothing of the transition is left once it has ended.
    void aNewScreenFadesAndZoomsInOverTheOldOne() {
        // Two solid colours make the blend predictable. A plain child widget paints its palette
        // background only with auto-fill turned on.
        firstScreen->setAutoFillBackground(true);
        firstScreen->setPalette(QPalette(Qt::red));
        auto *button = new QPushButton;
        button->setAutoFillBackground(true);
        button->setPalette(QPalette(Qt::blue));
        button->setStyleSheet("background: blue; border: none;");
        app->replaceScreen(button);
        QPointer<PageTransition> transition = app->transition();
        QVERIFY(transition);
        QVERIFY(!firstScreen || !firstScreen->isVisible());

        QSignalSpy clicks(button, &QAbstractButton::clicked);
        // Clicks whatever lies topmost at the window's centre, so a transition that caught the
        // mouse would leave the count at 0.
        QTest::mouseClick(app->childAt(640, 360), Qt::LeftButton);
        QCOMPARE(clicks.size(), 1);

        const auto pixel = [this](int x, int y) { return app->grab().toImage().pixelColor(x, y); };
        transition->freezeAt(0);
        QCOMPARE(pixel(640, 360), QColor(Qt::red));
        // Halfway, red falls from 255 to about 128 while blue rises to about 128; the tolerance of
        // 2 covers rounding. The corner is still pure red because the new screen is drawn smaller
        // than the window.
        transition->freezeAt(0.5);
        QCOMPARE(pixel(5, 5), QColor(Qt::red)); // outside the zoomed screen
        const QColor blend = pixel(640, 360);
        QVERIFY2(qAbs(blend.red() - 128) <= 2 && qAbs(blend.blue() - 128) <= 2,
                 qPrintable(blend.name()));
        transition->freezeAt(1);
        QCOMPARE(pixel(5, 5), QColor(Qt::blue));
        // The held transition is removed by hand, so the one awaited next is new and runs to its
        // own end.
        delete transition;

        app->replaceScreen(new QWidget);
        QTRY_VERIFY_WITH_TIMEOUT(!app->transition(), 1000);
        QVERIFY(app->findChildren<PageTransition *>().isEmpty());
    }

    // Nobody would see an animation in a hidden window, so the screen is swapped directly.
    void aWindowNotYetShownChangesScreensAtOnce() {
        app->hide();
        app->replaceScreen(new QWidget);
        QVERIFY(!app->transition());
    }

    void noticeOutlivesTheDialogAndThenHides() {
        app->openModal(new QLabel("dialog"));
        const QPointer<QWidget> overlay = app->modalDialog()->parentWidget();
        QElapsedTimer shown;
        shown.start();
        // Shown while the dialog is still open, so that the test proves the notice does not vanish
        // together with the overlay.
        app->showNotice("СИНХРОНИЗАЦИЯ УСПЕШНА. ДОСТУП РАЗРЕШЕН.", 800ms);
        app->closeModal();
        QTRY_VERIFY(!overlay);
        QVERIFY(app->notice()->isVisible());
        QCOMPARE(app->notice()->text(), QString("СИНХРОНИЗАЦИЯ УСПЕШНА. ДОСТУП РАЗРЕШЕН."));
        // In a window 720 px high the notice's lower edge must lie below y = 620, near the bottom.
        QVERIFY(app->notice()->geometry().bottom() > app->height() - 100);
        QTRY_VERIFY_WITH_TIMEOUT(!app->notice()->isVisible(), 2000);
        QVERIFY2(shown.elapsed() >= 800, qPrintable(QString::number(shown.elapsed())));
    }

    // The window's icon is the client's artwork in each size from 16 to 256 px, drawn, not
    // scaled from one picture: the emblem's cyan centre (edged by smoothing at 16 px) at the
    // middle of every rendition.
    void iconHasEveryRendition() {
        const QIcon icon = DrovikApp::applicationIcon();
        const QList<QSize> expected{{16, 16}, {22, 22}, {24, 24},   {32, 32},
                                    {48, 48}, {64, 64}, {128, 128}, {256, 256}};
        QCOMPARE(icon.availableSizes(), expected);
        for (const QSize &size : expected) {
            const QImage image = icon.pixmap(size).toImage();
            QCOMPARE(image.size(), size);
            // The centre of the 16 px picture is pixel (8, 8). The limits are loose enough for
            // smoothed edges but still demand cyan.
            const QColor middle = image.pixelColor(size.width() / 2, size.height() / 2);
            QVERIFY2(middle.red() < 32 && middle.green() > 224 && middle.blue() > 224,
                     qPrintable(middle.name()));
            QVERIFY(image.pixelColor(0, 0).alpha() < 128); // the rounded corner
        }
    }

    // The first frame: 1280x720 centred where the screen's usable area holds it; on a smaller
    // one no larger than the area and never below 1024x600, with the title bar on the screen.
    void firstGeometryFitsTheScreen_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("1920x1080") << QRect(0, 0, 1920, 1080) << QRect(320, 180, 1280, 720);
        // The centre is taken within the usable area, not the screen: y = 32 + (1048 - 720) / 2 =
        // 196.
        QTest::newRow("below a 32 px panel")
            << QRect(0, 32, 1920, 1048) << QRect(320, 196, 1280, 720);
        // The area's own origin counts: x = 1920 + (1280 - 1280) / 2, so the window opens on the
        // second screen.
        QTest::newRow("second screen on the right")
            << QRect(1920, 0, 1280, 1024) << QRect(1920, 152, 1280, 720);
        QTest::newRow("1366x768 with a 40 px dock")
            << QRect(0, 0, 1366, 728) << QRect(43, 4, 1280, 720);
        QTest::newRow("1100x650: the whole area")
            << QRect(0, 0, 1100, 650) << QRect(0, 0, 1100, 650);
        QTest::newRow("1024x600: the minimum") << QRect(0, 0, 1024, 600) << QRect(0, 0, 1024, 600);
        // The area is 28 px too low for the minimum height. The window keeps its 600 px and its
        // top edge, and runs over the bottom so that the title bar stays reachable.
        QTest::newRow("1024x600 below a 28 px panel: top edge kept")
            << QRect(0, 28, 1024, 572) << QRect(0, 28, 1024, 600);
        QTest::newRow("800x480 to the right: top-left kept")
            << QRect(1920, 0, 800, 480) << QRect(1920, 0, 1024, 600);
    }
    void firstGeometryFitsTheScreen() {
        QFETCH(QRect, available);
        QFETCH(QRect, expected);
        QCOMPARE(firstWindowGeometry(available, QSize(1280, 720), QSize(1024, 600)), expected);
    }

    // The warm-up must finish before the first paint and before anything resizes the store: the
    // window shows its own picture, at its size, whether or not it was resized before it painted.
    void storeWarmUpLeavesTheFirstPictureWhole_data() {
        // A default QSize is invalid and stands for "do not resize".
        QTest::addColumn<QSize>("resizedTo");
        QTest::newRow("shown as it is") << QSize();
        QTest::newRow("resized before its first paint") << QSize(1100, 640);
    }
    void storeWarmUpLeavesTheFirstPictureWhole() {
        QFETCH(QSize, resizedTo);
        QWidget window;
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, Theme::alarmRed);
        window.setPalette(palette);
        window.resize(1280, 720);
        window.show();
        // Created after show() but before the event loop runs again, so the window has not been
        // painted yet. The resize below falls into the same gap.
        new BackingStoreWarmUp(window);
        if (resizedTo.isValid())
            window.resize(resizedTo);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QSize expected = resizedTo.isValid() ? resizedTo : QSize(1280, 720);
        QTRY_COMPARE(window.backingStore()->size(), expected);
        // The colour must reach both the first and the last pixel, so a store that is only partly
        // filled does not pass. The cast yields null if the store does not paint into a QImage,
        // and then the wait fails.
        QVERIFY(QTest::qWaitFor([&] {
            const auto *store = dynamic_cast<const QImage *>(window.backingStore()->paintDevice());
            return store && store->pixel(0, 0) == Theme::alarmRed.rgba() &&
                   store->pixel(expected.width() - 1, expected.height() - 1) ==
                       Theme::alarmRed.rgba();
        }));
    }
};

// Widgets need a full GUI application, so this one has to run where a display platform is
// available.
QTEST_MAIN(TestAppHost)
#include "tst_app_host.moc"
