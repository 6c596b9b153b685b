/*
 * Opens the whole console against a fake service and an in-memory key store and checks its
 * behaviour: which entries are listed, locked or denied, where its parts sit, how the avatar loads
 * and what logging out does. The harness opens the console for a profile, clicks entries and names
 * the module shown, and the tests compare those names with expected ones. Services and store are
 * new for each row. Tests that touch the stored token must put it there before they open the
 * console.
 */
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTest>

#include "app/drovik_app.h"
#include "app/notice_bar.h"
#include "auth/welcome_screen.h"
#include "console/access_denied_panel.h"
#include "console/avatar_box.h"
#include "console/console_modules.h"
#include "console/console_sidebar.h"
#include "console/dashboard_screen.h"
#include "console/finance_screen.h"
#include "console/home_terminal.h"
#include "console/legal_screen.h"
#include "console/module_placeholder.h"
#include "console/operator_header.h"
#include "console_harness.h"
#include "core/contract_signing.h"
#include "fake_service.h"
#include "kit/hacker_button.h"
#include "kit/sidebar_category.h"
#include "kit/sidebar_item.h"
#include "kit/theme.h"
#include "memory_store.h"
#include "pixel_probe.h"
#include "png_bytes.h"
#include "services/secure_storage.h"

namespace {

// The names are fixed, as the tests here vary only the level, the avatar and, by changing the
// returned profile, its other fields.
ConsoleProfile profileAt(const QString &level, std::optional<QString> avatar = std::nullopt) {
    return ConsoleProfile{QStringLiteral("neo"),   level,
                          QStringLiteral("ТОМАС"), QStringLiteral("АНДЕРСОН"),
                          std::move(avatar),       false};
}

} // namespace

// QObject stands first among the bases because moc requires it. The harness is a private base that
// supplies the app, the console and the services used below.
class TestDashboard : public QObject, ConsoleHarness {
    Q_OBJECT

    std::unique_ptr<FakeService> service;
    // Borrowed from the services object and not owned here. It is fetched again in init, because
    // each row builds new services with a store of their own.
    MemoryStore *store = nullptr;

private slots:
    void init() {
        service = std::make_unique<FakeService>();
        services = std::make_unique<TestServices>(*service);
        store = services->store;
    }
    void cleanup() { close(); }

    void gating_data() {
        QTest::addColumn<QString>("level");
        QTest::addColumn<int>("shownLevel");
        QTest::addColumn<QList<int>>("locked");
        QTest::addColumn<bool>("adminGroup");
        // The view after each entry is clicked, in menu order; a locked entry keeps the view.
        QTest::addColumn<QStringList>("views");

        // Only entry 1 opens the denied panel itself. Entries 2 to 10 are locked, so clicking them
        // leaves that panel in place until entry 11 opens the legal module.
        const QStringList deniedUnlessOpen{"home",   "denied", "denied", "denied",
                                           "denied", "denied", "denied", "denied",
                                           "denied", "denied", "denied", "legal"};
        QTest::newRow("0") << "0" << 0 << QList<int>{2, 3, 4, 5, 6, 7, 8, 9, 10} << false
                           << deniedUnlessOpen;
        // Text that is no number counts as level 0, so everything expected is the same as in the
        // row before.
        QTest::newRow("not a number")
            << "abc" << 0 << QList<int>{2, 3, 4, 5, 6, 7, 8, 9, 10} << false << deniedUnlessOpen;
        // Entry 3 is the last one open before 11, so its placeholder stays in view through the
        // clicks on 4 to 10. The text for entry 1 is written out once, which ties the helper used
        // elsewhere to the real wording.
        QTest::newRow("1") << "1" << 1 << QList<int>{4, 5, 6, 7, 8, 9, 10} << false
                           << QStringList{"home",
                                          "МОДУЛЬ 1 В РАЗРАБОТКЕ...",
                                          "finance",
                                          placeholderText(3),
                                          placeholderText(3),
                                          placeholderText(3),
                                          placeholderText(3),
                                          placeholderText(3),
                                          placeholderText(3),
                                          placeholderText(3),
                                          placeholderText(3),
                                          "legal"};
        // Blanks around the number are ignored. With 7 and 10 locked, the click on 7 keeps the
        // view of 6 and the click on 10 keeps that of 9.
        QTest::newRow("blanks around 3") << " 3 " << 3 << QList<int>{7, 10} << false
                                         << QStringList{"home",
                                                        placeholderText(1),
                                                        "finance",
                                                        placeholderText(3),
                                                        placeholderText(4),
                                                        placeholderText(5),
                                                        placeholderText(6),
                                                        placeholderText(6),
                                                        placeholderText(8),
                                                        placeholderText(9),
                                                        placeholderText(9),
                                                        "legal"};
        // The views when nothing is locked: one for each of the twelve entries 0 to 11. Level 5
        // adds three more for the admin entries.
        QStringList allOpen{"home", placeholderText(1), "finance"};
        for (int index = 3; index <= 10; ++index)
            allOpen << placeholderText(index);
        allOpen << "legal";
        QTest::newRow("4") << "4" << 4 << QList<int>{} << false << allOpen;
        QTest::newRow("5") << "5" << 5 << QList<int>{} << true
                           << (allOpen + QStringList{placeholderText(12), placeholderText(13),
                                                     placeholderText(14)});
        // Below 0 even the entries that need level 0 are locked. Home is still shown, because the
        // console starts there without a click.
        QTest::newRow("-1") << "-1" << -1 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}
                            << false << QStringList(12, "home");
    }
    void gating() {
        QFETCH(QString, level);
        QFETCH(int, shownLevel);
        QFETCH(QList<int>, locked);
        QFETCH(bool, adminGroup);
        QFETCH(QStringList, views);
        open(profileAt(level));

        // The tag shows the level as the console understood it, not the raw text: "abc" gives
        // LEVEL 0 and " 3 " gives LEVEL 3.
        QCOMPARE(console->header()->levelTag()->text(),
                 QStringLiteral("ACCESS: LEVEL %1").arg(shownLevel));
        QCOMPARE(describeModule(console->activeModule()), QStringLiteral("home"));

        // The order matters: the keys are compared with ascending lists, and the clicks below
        // follow them.
        QList<int> indices = console->menuItems().keys();
        QList<int> lockedNow;
        for (int index : indices)
            if (console->menuItems().value(index)->isLocked())
                lockedNow << index;
        QCOMPARE(lockedNow, locked);

        QStringList captions;
        for (const SidebarCategory *category : console->findChildren<SidebarCategory *>())
            captions << category->text();
        QStringList expectedCaptions{"MAIN SYSTEM", "CORE MODULES", "INTELLIGENCE & COMM",
                                     "INFRASTRUCTURE", "LEGAL & ADMIN"};
        QList<int> expectedIndices{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
        // Captions and indices must grow together, so a group without its entries or entries
        // without their group would fail.
        if (adminGroup) {
            expectedCaptions << "ADMIN PANEL";
            expectedIndices << 12 << 13 << 14;
        }
        QCOMPARE(captions, expectedCaptions);
        QCOMPARE(indices, expectedIndices);

        QStringList seen;
        // The console is not reopened between clicks, so each view may be left over from an
        // earlier one. That is what the expected lists describe.
        for (int index : indices) {
            choose(index);
            seen << describeModule(console->activeModule());
            // After every click, on a locked entry too, the item for the active index must be the
            // one marked as active.
            const SidebarItem *active = console->menuItems().value(console->activeIndex());
            QVERIFY(active->isActive());
        }
        QCOMPARE(seen, views);
    }

    // Every entry of the module table, at levels on each side of its gates: listed and locked as
    // the rules say, and once chosen showing what its row builds, or the access-denied panel.
    void eachEntryShowsWhatItsRowBuilds_data() {
        QTest::addColumn<QString>("level");
        // -1 lies below every gate, 0 is where unlocked entries can be denied, 1 and 2 open some
        // entries, 4 opens all but the admin group, and 5 lists that group as well.
        for (const char *level : {"-1", "0", "1", "2", "4", "5"})
            QTest::newRow(level) << QString(level);
    }
    void eachEntryShowsWhatItsRowBuilds() {
        QFETCH(QString, level);
        // Kept in a variable because the row's build function below needs the same profile the
        // console was opened with.
        const ConsoleProfile profile = profileAt(level);
        open(profile);
        const int userLevel = console->userLevel();
        const QList<ConsoleModule> &modules = consoleModules();
        // The position in the table is also the menu index, for looking up the item as well as for
        // clicking it.
        for (int index = 0; index < modules.size(); ++index) {
            const ConsoleMenu::Entry &entry = modules[index].entry;
            const QString row = QStringLiteral("%1 (index %2)").arg(entry.label).arg(index);
            SidebarItem *item = console->menuItems().value(index);
            // An entry that isn't listed has no item, and the lookup then gives null. So being
            // present must agree with the rule in both directions.
            QCOMPARE(bool(item), ConsoleMenu::isListed(entry, userLevel));
            if (!item)
                continue;
            QCOMPARE(item->label(), entry.label);
            QCOMPARE(item->isLocked(), ConsoleMenu::isLocked(entry.requiredLevel, userLevel));
            // Taken before the click, because a locked entry is expected to leave exactly this
            // view.
            const QString before = describeModule(console->activeModule());
            choose(index);
            QString expected = before;
            if (!item->isLocked()) {
                // Builds a second widget from the same row just to describe it. It has no parent
                // here, so the unique pointer deletes it at the end of the block.
                const std::unique_ptr<QWidget> built(
                    modules[index].build({profile, index, *services}));
                // Denial takes precedence over the row: the entry can be chosen, but the panel
                // appears in place of what the row builds.
                expected = ConsoleMenu::accessTo(entry, userLevel) == ConsoleMenu::Access::denied
                               ? QStringLiteral("denied")
                               : describeModule(built.get());
            }
            // A plain check with a message is used so that a failure names the entry and its
            // index.
            QVERIFY2(describeModule(console->activeModule()) == expected, qPrintable(row));
        }
    }

    void adminGroupFollowsTheDeclaration() {
        // Level 7 also shows that the admin group is there above level 5 and not just at it.
        open(profileAt("7"));
        const auto *legal = console->menuItems().value(11);
        const auto *admin = console->findChildren<SidebarCategory *>().last();
        QCOMPARE(admin->text(), QStringLiteral("ADMIN PANEL"));
        // y grows downwards, so the expected order is declaration, admin caption, entry 12.
        QVERIFY(admin->y() > legal->y());
        QVERIFY(console->menuItems().value(12)->y() > admin->y());
    }

    void consoleLayout() {
        open(profileAt("1"));
        const auto *sidebar = console->findChild<ConsoleSidebar *>();
        QCOMPARE(sidebar->width(), 280);
        QCOMPARE(sidebar->height(), app->height());
        // The home panel sits inside the module area's margins, right of the sidebar.
        QWidget *module = console->activeModule();
        const QRect area(module->mapTo(console, QPoint(0, 0)), module->size());
        // The module starts 50 pixels to the right of the 280 wide sidebar, at x = 330.
        QCOMPARE(area.left(), 280 + 50);
        QCOMPARE(area.top(), 60);
        // The right edge of a QRect is its last column, left + width - 1, hence the extra 1. In a
        // window 1000 wide it would be 949.
        QCOMPARE(area.right(), app->width() - 50 - 1);
        // The sidebar's header starts below the title bar's strip.
        QCOMPARE(console->header()->mapTo(console, QPoint(0, 0)).y(), 50);
    }

    void choosingTheShownModuleKeepsIt() {
        open(profileAt("1"));
        choose(11);
        // The guarded pointer turns null when the widget is deleted, so a module rebuilt by the
        // second click would not pass the comparison below.
        QPointer<QWidget> legal = console->activeModule();
        choose(11);
        QCOMPARE(console->activeModule(), legal.data());
        choose(0);
        // Leaving the module must delete it, though possibly only once the event loop runs, so the
        // check waits.
        QTRY_VERIFY(!legal);
    }

    void legalModuleStartsFromTheProfile_data() {
        QTest::addColumn<bool>("legalAccepted");
        QTest::newRow("accepted") << true;
        QTest::newRow("not accepted") << false;
    }
    void legalModuleStartsFromTheProfile() {
        QFETCH(bool, legalAccepted);
        ConsoleProfile profile = profileAt("0");
        profile.legalAccepted = legalAccepted;
        // The flag has to be set before this call, since the console is built from the profile.
        open(profile);
        QCOMPARE(console->activeIndex(), 0);
        // Entry 11 is open even at level 0, so the contract can be reached with the lowest
        // ordinary profile.
        choose(11);
        auto *legal = qobject_cast<LegalScreen *>(console->activeModule());
        QVERIFY(legal);
        QCOMPARE(legal->contractSigning()->isAccepted(), legalAccepted);
    }

    // There are three outcomes: a picture, the icon when the profile has no avatar, and an empty
    // box when an address was given but yielded no picture. The two flags are therefore never both
    // true.
    void avatar_data() {
        QTest::addColumn<QString>("path"); // empty: the profile has no avatar
        QTest::addColumn<bool>("picture");
        QTest::addColumn<bool>("icon");
        QTest::newRow("absent") << QString() << false << true;
        QTest::newRow("served") << "/avatar.png" << true << false;
        QTest::newRow("not found") << "/missing.png" << false << false;
        QTest::newRow("not a picture") << "/page.html" << false << false;
        QTest::newRow("closed port") << "http://127.0.0.1:1/a.png" << false << false;
        QTest::newRow("not http") << "file:///etc/hostname" << false << false;
    }
    void avatar() {
        QFETCH(QString, path);
        QFETCH(bool, picture);
        QFETCH(bool, icon);
        // Wider than tall: red left half, blue right half.
        QImage image(200, 100, QImage::Format_RGB32);
        // Two flat colours make the crop measurable: where they meet shows which part of the
        // picture was kept.
        image.fill(Qt::red);
        for (int y = 0; y < 100; ++y)
            for (int x = 100; x < 200; ++x)
                image.setPixelColor(x, y, Qt::blue);
        service->script("/avatar.png", {200, pngOf(image), "image/png", 0, {}});
        service->script("/page.html", {200, "<html></html>", "text/html", 0, {}});

        std::optional<QString> url;
        // Paths that begin with a slash are served by the fake service, whose address is known
        // only at run time. Others are complete addresses and are used as they are.
        if (!path.isEmpty())
            url = path.startsWith('/') ? service->baseUrl() + path : path;
        open(profileAt("1", url));
        AvatarBox *box = console->header()->avatar();
        // Pixels are read only after loading has ended, whether it succeeded or failed. Without an
        // avatar there is nothing to wait for.
        QTRY_VERIFY(!box->isLoading());
        QCOMPARE(box->hasPicture(), picture);
        QCOMPARE(box->size(), QSize(52, 52));
        const QImage shown = PixelProbe::grab(box);
        // Leaves out the one pixel border. It is cyan itself and would otherwise be taken for the
        // icon in the next check.
        const QRect inside = box->rect().adjusted(1, 1, -1, -1);
        QCOMPARE(shown.pixelColor(0, 26), Theme::cyan); // the border
        // Cyan inside the border means the icon was drawn. The bounds must be empty exactly when
        // no icon is expected, and the red and blue picture can't be mistaken for it.
        QCOMPARE(
            PixelProbe::boundsWhere(shown, PixelProbe::near(Theme::cyan, 40), inside).isEmpty(),
            !icon);
        // To cover the 50 x 50 inside, the 200 x 100 picture shrinks to 100 x 50 and loses 25
        // columns on each side. Red and blue then meet between columns 25 and 26. The checks cover
        // 1 to 24 and 27 to 50, leaving out the two columns at the seam, where scaling may mix the
        // colours.
        if (picture) {
            // Scaled to cover and cropped: the middle of the picture fills the whole box.
            QVERIFY(PixelProbe::allWhere(shown, QRect(1, 1, 24, 50), PixelProbe::near(Qt::red)));
            QVERIFY(PixelProbe::allWhere(shown, QRect(27, 1, 24, 50), PixelProbe::near(Qt::blue)));
        } else if (!icon) {
            // After a failed load nothing at all may be painted inside the border, neither an icon
            // nor part of a picture.
            QVERIFY(!PixelProbe::boundsWhere(shown, PixelProbe::painted, inside).isValid());
        }
    }

    void logOutLeavesOnlyTheWelcomeScreen() {
        store->values.insert(SecureStorage::tokenKey, "token-1");
        open(profileAt("3"));
        // Watches the console itself, so that its deletion after the change of screen can be
        // checked.
        QPointer<DrovikDashboardScreen> gone(console);
        auto *button = console->findChild<HackerButton *>();
        // The button is found by type alone, so its caption confirms that it is the one that ends
        // the session.
        QCOMPARE(button->text(), QStringLiteral("[ TERMINATE_SESSION ]"));
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        // Logging out finishes in the event loop, so the new screen is waited for. The token is
        // checked after it and must be gone by then.
        QTRY_VERIFY(qobject_cast<WelcomeScreen *>(app->currentScreen()));
        QVERIFY(!store->values.contains(SecureStorage::tokenKey));
        QTRY_VERIFY(!gone);
        // Counts the screens in the whole app, not just the current one, so a second welcome
        // screen or a leftover console is noticed.
        QCOMPARE(app->findChildren<WelcomeScreen *>().size(), 1);
        QVERIFY(app->findChildren<DrovikDashboardScreen *>().isEmpty());
    }

    void failedLogOutKeepsTheConsole() {
        store->values.insert(SecureStorage::tokenKey, "token-1");
        // From here on the store fails to remove values, so logging out can't delete the token.
        store->failRemovals = true;
        ConsoleProfile profile = profileAt("3");
        profile.sessionToken = QStringLiteral("token-1"); // the session's, as stored
        open(profile);
        auto *button = console->findChild<HackerButton *>();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        // The console stays and says so: the removal did not remove.
        QTRY_VERIFY(app->notice()->isVisible());
        QCOMPARE(app->notice()->text(),
                 QStringLiteral("ВЫХОД НЕ ВЫПОЛНЕН: ТОКЕН НЕ УДАЛЁН ИЗ ХРАНИЛИЩА КЛЮЧЕЙ"));
        QCOMPARE(app->currentScreen(), console);
        // The failed removal must leave the stored value as it was, which sets up the check of the
        // next start below.
        QCOMPARE(store->values.value(SecureStorage::tokenKey), QStringLiteral("token-1"));
        // The next start does not log in with it, even once the store answers again: it is
        // removed then.
        store->failRemovals = false;
        // Reading the token is a coroutine, so the event loop is run until it finishes. It must
        // give nothing although the store still held the token when the call began, and the check
        // after it expects the entry to be gone.
        QCOMPARE(QCoro::waitFor(services->storage.getToken()), std::nullopt);
        QVERIFY(!store->values.contains(SecureStorage::tokenKey));
    }
};

// Widgets need a full application object, which this macro creates before it runs the tests.
QTEST_MAIN(TestDashboard)
#include "tst_dashboard.moc"
