/*
 * Checks the welcome screen in the running application window: its texts, fonts and colours, the
 * spacing of its column, the title bar above it, and the login dialog it opens. Each test gets a
 * fresh harness that holds the application, the screen and the dialog. Widgets are found by object
 * name or type, so renaming one in the screen breaks these tests.
 */
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QTest>

#include "animations.h"
#include "auth_harness.h"
#include "kit/grid_background.h"
#include "kit/icons.h"
#include "kit/theme.h"
#include "kit/title_bar.h"
#include "kit/window_control_buttons.h"

class TestWelcomeScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthHarness> h;

    QLabel *label(const char *name) const {
        return h->welcome->findChild<QLabel *>(QLatin1String(name));
    }
    // WindowText is the palette role a QLabel draws its text with by default.
    static QColor textColor(const QWidget *widget) {
        return widget->palette().color(QPalette::WindowText);
    }

private slots:
    void init() {
        h = std::make_unique<AuthHarness>();
        QVERIFY(QTest::qWaitForWindowExposed(h->app.get()));
    }
    // Destroys the window before the next init(). Assigning over a live harness would build the
    // new one first, so two would exist at once.
    void cleanup() { h.reset(); }

    void showsEmblemNameSubtitleAndButton() {
        QLabel *emblem = label("emblem");
        QCOMPARE(emblem->text(), Icons::text(Icons::emblem));
        QCOMPARE(emblem->font().family(), Icons::font(80, Icons::Style::outlined).family());
        QCOMPARE(emblem->font().pixelSize(), 80);
        QCOMPARE(textColor(emblem), Theme::terminalGreen);

        QLabel *name = label("name");
        QCOMPARE(name->text(), QString("DROVIK OS"));
        QCOMPARE(name->font().pixelSize(), 40);
        QCOMPARE(name->font().weight(), QFont::Bold);
        QCOMPARE(name->font().letterSpacing(), 8.0);
        QCOMPARE(textColor(name), Theme::terminalGreen);
        auto *glow = qobject_cast<QGraphicsDropShadowEffect *>(name->graphicsEffect());
        QVERIFY(glow);
        QCOMPARE(glow->color(), Theme::terminalGreen);
        // With no offset the blurred shadow spreads evenly around the letters and reads as a glow.
        QCOMPARE(glow->offset(), QPointF(0, 0));
        QCOMPARE(glow->blurRadius(), 20.0);

        QLabel *subtitle = label("subtitle");
        QCOMPARE(subtitle->text(), QString("ЗАКРЫТАЯ КВАНТОВАЯ ИНФРАСТРУКТУРА"));
        QCOMPARE(subtitle->font().pixelSize(), 14);
        QCOMPARE(subtitle->font().letterSpacing(), 4.0);
        QCOMPARE(textColor(subtitle), Theme::darkGreen);

        HackerButton *button = h->welcome->connectButton();
        QCOMPARE(button->text(), QString("[ УСТАНОВИТЬ СОЕДИНЕНИЕ ]"));
        QCOMPARE(button->width(), 350);
        QCOMPARE(button->color(), Theme::terminalGreen);

        auto *grid = h->welcome->findChild<GridBackground *>();
        QVERIFY(grid);
        QCOMPARE(grid->opacity(), 0.05);
        QCOMPARE(grid->geometry(), h->welcome->rect());
    }

    // One column in the middle of the window, its items centred and spaced 20, 10 and 50.
    void columnIsCentredWithItsGaps() {
        // Listed from top to bottom: gaps[i] lies between items[i] and items[i + 1], so four items
        // need three gaps.
        const QList<QWidget *> items{label("emblem"), label("name"), label("subtitle"),
                                     h->welcome->connectButton()};
        const QList<int> gaps{20, 10, 50};
        const int middle = h->welcome->width() / 2;
        for (QWidget *item : items) {
            const QRect box(item->mapTo(h->welcome, QPoint()), item->size());
            // Allows one pixel for integer rounding. In a 1280 wide window the middle is 640,
            // while a 350 wide item at x 465 has its QRect centre at (465 + 814) / 2 = 639.
            QVERIFY2(std::abs(box.center().x() - middle) <= 1, item->metaObject()->className());
        }
        for (qsizetype i = 0; i < gaps.size(); ++i) {
            // Maps the row just past the item's last one, so top - bottom is the gap itself, with
            // no off-by-one. Mapping to the screen also works for items nested in a container.
            const int bottom = items[i]->mapTo(h->welcome, QPoint(0, items[i]->height())).y();
            const int top = items[i + 1]->mapTo(h->welcome, QPoint()).y();
            QCOMPARE(top - bottom, gaps[i]);
        }
        const int top = items.first()->mapTo(h->welcome, QPoint()).y();
        const int bottom = items.last()->mapTo(h->welcome, QPoint(0, items.last()->height())).y();
        QVERIFY(std::abs((top + bottom) / 2 - h->welcome->height() / 2) <= 1);
    }

    void titleBarLiesOnTop() {
        auto *bar = h->welcome->findChild<TitleBar *>();
        QVERIFY(bar);
        // Qt keeps child widgets in stacking order, so the last child is the topmost one. The
        // retry leaves time for a raise that comes through the event loop.
        QTRY_COMPARE(h->welcome->children().last(), bar);
        QCOMPARE(bar->geometry(), QRect(0, 0, h->welcome->width(), TitleBar::barHeight));
    }

    // The dialog opens over everything, title bar included, and only the dialog closes it.
    void buttonOpensTheDialogOverTheWholeWindow() {
        QVERIFY(h->open());
        QCOMPARE(h->dialog->currentStep(), AuthStep::loginCreds);
        QVERIFY(!h->welcome->isEnabled());
        // Hit tests and clicks wait until the opening animation is over and the dialog has
        // settled.
        QTRY_VERIFY(animationsEnded(h->app.get()));
        auto *close = h->welcome->findChild<WindowControlButtons *>()->closeButton();
        const QPoint onClose = close->mapTo(h->app.get(), close->rect().center());
        // Asks which widget is really on top at the close button's centre; it has to be something
        // other than the button.
        QWidget *hit = h->app->childAt(onClose);
        QVERIFY(hit && hit != close);
        // Clicks whatever lies there, as a user's mouse would. Neither the window nor the dialog
        // may close from it.
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(h->app.get(), onClose));
        QVERIFY(h->app->isVisible());
        QCOMPARE(h->app->modalDialog(), h->dialog.data());

        h->clickLink("cancelLink");
        // The dialog stops being the modal one at once, but the screen stays disabled during the
        // fade, so the two checks see different moments of the closing.
        QVERIFY(!h->app->modalDialog());
        QVERIFY(!h->welcome->isEnabled()); // until the dialog has faded out
        QTRY_VERIFY(h->welcome->isEnabled());
        QCOMPARE(h->app->currentScreen(), h->welcome.data());
    }
};

QTEST_MAIN(TestWelcomeScreen)
#include "tst_welcome_screen.moc"
