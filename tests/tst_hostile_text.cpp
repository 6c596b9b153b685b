#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include "auth_harness.h"
#include "boot/boot_screen.h"
#include "clock_steps.h"
#include "console/home_terminal.h"
#include "console/operator_header.h"
#include "json_literal.h"
#include "kit/animated_height.h"
#include "kit/plain_label.h"
#include "kit/sidebar_item.h"
#include "pixel_probe.h"

// Texts a service (or whoever holds its address) sends to break the screens, shown through every
// place that shows a text that came from outside.
namespace {

const QSize windowSize(1280, 720);

struct HostileText {
    const char *name;
    QString text;
    // Markup Qt would render as rich text if it guessed: the drawing must show the tags.
    bool isMarkup;
};

QList<HostileText> hostileTexts() {
    return {
        {"font", QStringLiteral("<font size=7 color=#ff00ff>HTML</font>"), true},
        {"table", QStringLiteral("<table bgcolor=#ff00ff><tr><td>x</td></tr></table>"), true},
        // Rich text would read /dev/zero until the process dies.
        {"local image", QStringLiteral("<img src=\"file:///%64%65%76/%7a%65%72%6f\">"), true},
        {"tag before a line break", QStringLiteral("<b>bold</b>\nsecond line"), true},
        {"100 000 characters", QStringLiteral("ДРОВИК ").repeated(100000 / 7 + 1).left(100000),
         false},
        {"unbroken word", QString(5000, QLatin1Char('W')), false},
        {"right-to-left override", QStringLiteral("\u202Egnp.exe <b>x</b>\u202C tail"), false},
        {"zero-width joiners",
         QStringLiteral("👨‍👩‍👧‍👦").repeated(300) +
             QStringLiteral("a\u200Db\u200Dc").repeated(400),
         false},
        {"emoji", QStringLiteral("🔥💀🚀🇷🇺").repeated(300), false},
    };
}

QByteArray jsonWith(QJsonObject fields) {
    return QJsonDocument(fields).toJson(QJsonDocument::Compact);
}

QLabel *labelShowing(QWidget *root, const QString &text) {
    for (QLabel *label : root->findChildren<QLabel *>())
        if (label->text() == text && label->isVisible())
            return label;
    return nullptr;
}

// Where the widget is cut off: the first ancestor (a scroll area's viewport, the window) that
// does not show all of it; empty when it is shown whole.
QString cutOff(QWidget *widget) {
    if (!widget)
        return QStringLiteral("missing");
    if (!widget->isVisible())
        return QStringLiteral("hidden");
    for (QWidget *ancestor = widget->parentWidget(); ancestor;
         ancestor = ancestor->parentWidget()) {
        const QRect placed(widget->mapTo(ancestor, QPoint()), widget->size());
        if (!ancestor->rect().contains(placed))
            return QStringLiteral("%1 at %2,%3 %4x%5 cut off by a %6 of %7x%8")
                .arg(QString::fromLatin1(widget->metaObject()->className()))
                .arg(placed.x())
                .arg(placed.y())
                .arg(placed.width())
                .arg(placed.height())
                .arg(QString::fromLatin1(ancestor->metaObject()->className()))
                .arg(ancestor->width())
                .arg(ancestor->height());
    }
    return {};
}

bool isMagenta(QColor c) {
    return c.red() > 180 && c.blue() > 180 && c.green() < 90;
}

} // namespace

class TestHostileText : public QObject {
    Q_OBJECT

    std::unique_ptr<ManualClock> clock;
    std::unique_ptr<FakeService> service;
    std::unique_ptr<TestServices> services;
    std::unique_ptr<AuthHarness> harness;
    std::unique_ptr<DrovikApp> app;
    MemoryStore *store = nullptr;

    QWidget *window() const { return harness ? harness->app.get() : app.get(); }

    void startBoot() {
        app = std::make_unique<DrovikApp>(*services);
        app->resize(windowSize);
        app->show();
    }

    // Boots with a kept token into a console whose profile carries `fields`.
    DrovikDashboardScreen *bootIntoConsole(const QJsonObject &fields) {
        service->script("/system/check_update",
                        ScriptedReply::json(200, jsonLiteral("{'latest_version':'1.0.0'}")));
        store->values.insert(SecureStorage::tokenKey, QStringLiteral("token"));
        service->script("/auto_login", ScriptedReply::json(200, jsonWith(fields)));
        startBoot();
        DrovikDashboardScreen *console = nullptr;
        const auto opened = [&] {
            return (console = qobject_cast<DrovikDashboardScreen *>(app->currentScreen()));
        };
        return advanceUntil(*clock, opened) ? console : nullptr;
    }

    // Shows `text` at `place`; returns the label texts that must show it and widgets around them
    // that must stay in view.
    std::pair<QStringList, QList<QWidget *>> show(const QString &place, const QString &text) {
        if (place == "boot status") {
            service->script("/system/check_update",
                            ScriptedReply::json(200, jsonWith({{"latest_version", text}})));
            startBoot();
            const QString status =
                QStringLiteral("[ НАЙДЕНО КРИТИЧЕСКОЕ ОБНОВЛЕНИЕ: ") + text + QStringLiteral(" ]");
            [&] {
                QVERIFY(advanceUntil(*clock, [&] { return labelShowing(app.get(), status); }));
            }();
            return {{status}, {labelShowing(app.get(), QStringLiteral("DROVIK_OS BOOTLOADER"))}};
        }
        if (place == "dialog error") {
            harness = std::make_unique<AuthHarness>();
            harness->open();
            harness->type("identifier", QStringLiteral("neo"));
            harness->type("securityKey", QStringLiteral("key"));
            harness->service->script("/login",
                                     ScriptedReply::json(401, jsonWith({{"error", text}})));
            harness->pressStepButton();
            const QString error = QStringLiteral(">> ") + text.toUpper();
            [&] {
                QTRY_COMPARE(harness->errorLine(), error);
                // The dialog has taken its new height: the size change may be posted after the
                // text, so an animation not yet started does not count as one that ended.
                auto *box = harness->dialog->findChild<AnimatedHeight *>();
                QVERIFY(box);
                QTRY_VERIFY(!box->isAnimating() && box->height() == box->targetHeight());
            }();
            return {{error}, {harness->frame(), harness->heading(), harness->stepButton()}};
        }
        if (place == "console") {
            DrovikDashboardScreen *console = bootIntoConsole(
                {{"username", text}, {"level", "1"}, {"first_name", text}, {"last_name", "AGENT"}});
            if (!console)
                return {};
            const QString name = text + QStringLiteral(" AGENT");
            QWidget *home = console->findChild<HomeTerminal *>();
            return {{name, QStringLiteral("ID: ") + text, QStringLiteral("> ОПЕРАТОР: ") + name},
                    {console->menuItems().first(), console->header()->levelTag(),
                     labelShowing(home, QStringLiteral("> ТЕКУЩИЙ УЗЕЛ: DROVIK_CORE_MAIN"))}};
        }
        if (place == "console level") {
            DrovikDashboardScreen *console =
                bootIntoConsole({{"username", "neo"}, {"level", text}});
            if (!console)
                return {};
            // A level that is not a whole number is level 0.
            return {{QStringLiteral("ACCESS: LEVEL 0")},
                    {console->findChild<HomeTerminal *>(), console->menuItems().first()}};
        }
        if (place == "notice") {
            harness = std::make_unique<AuthHarness>();
            harness->app->showNotice(text, std::chrono::seconds(30));
            return {{text}, {harness->welcome->connectButton()}};
        }
        qFatal("unknown place");
    }

    // The label keeps to its place: no taller than the lines it allows, inside its parent and
    // fully in view, once its layout has taken in the text (a loaded machine may read the label
    // between the two).
    static void staysInside(QLabel *label) {
        QTRY_COMPARE(cutOff(label), QString());
        QVERIFY(label->width() <= label->parentWidget()->width());
        auto *plain = qobject_cast<PlainLabel *>(label);
        QVERIFY(plain);
        const int lines = plain->maximumLines();
        QVERIFY2(lines > 0, "a label showing outside text limits its lines");
        // Lines with emoji take the taller line of the emoji font.
        const QMargins margins = label->contentsMargins();
        const int tallest = lines * 2 * label->fontMetrics().lineSpacing() + margins.top() +
                            margins.bottom() + 2 * label->margin();
        QVERIFY2(label->height() <= tallest,
                 qPrintable(QStringLiteral("%1 px high").arg(label->height())));
    }

    // The label draws exactly what a label told to show the text literally draws (with the same
    // limit of lines): rich text
    // would draw the words between the tags, in its own sizes and colours.
    static void showsTagsLiterally(QLabel *label) {
        PlainLabel literal;
        literal.setTextFormat(Qt::PlainText);
        literal.setMaximumLines(qobject_cast<PlainLabel *>(label)->maximumLines());
        literal.setStyleSheet(label->styleSheet());
        literal.setFont(label->font());
        literal.setPalette(label->palette());
        literal.setAutoFillBackground(label->autoFillBackground());
        literal.setAlignment(label->alignment());
        literal.setWordWrap(label->wordWrap());
        literal.setContentsMargins(label->contentsMargins());
        literal.setMargin(label->margin());
        literal.setIndent(label->indent());
        literal.setText(label->text());
        literal.resize(label->size());
        // A frame a label draws around its text (the notice's) lies outside its contents.
        const QRect text = label->contentsRect();
        QCOMPARE(PixelProbe::grab(label).copy(text), PixelProbe::grab(&literal).copy(text));
    }

private slots:
    void init() {
        clock = std::make_unique<ManualClock>();
        service = std::make_unique<FakeService>();
        services =
            std::make_unique<TestServices>(*service, *clock); // the platform runs version 1.0.0
        store = services->store;
    }
    void cleanup() {
        app.reset();
        harness.reset();
        clock.reset();
    }

    void textStaysText_data() {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isMarkup");
        for (const char *place :
             {"boot status", "dialog error", "console", "console level", "notice"})
            for (const HostileText &hostile : hostileTexts())
                QTest::newRow(QByteArray(place).append(": ").append(hostile.name).constData())
                    << QString::fromLatin1(place) << hostile.text << hostile.isMarkup;
    }
    void textStaysText() {
        QFETCH(QString, place);
        QFETCH(QString, text);
        QFETCH(bool, isMarkup);
        const auto [shownTexts, neighbours] = show(place, text);
        if (QTest::currentTestFailed())
            return;
        QWidget *shell = window();
        QVERIFY(QTest::qWaitForWindowExposed(shell));

        for (const QLabel *label : shell->findChildren<QLabel *>())
            QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->text().left(80)));
        for (const QString &shown : shownTexts) {
            QLabel *label = labelShowing(shell, shown);
            QVERIFY2(label, qPrintable(QStringLiteral("no label shows ") + shown.left(80)));
            staysInside(label);
            if (isMarkup && shown.contains(QLatin1Char('<')))
                showsTagsLiterally(label);
        }
        QCOMPARE(shell->size(), windowSize);
        // The frame, the dialog and its scroll area follow a new height one layout pass after
        // another: wait until they have, and fail if they never do.
        for (QWidget *neighbour : neighbours)
            QTRY_COMPARE(cutOff(neighbour), QString());

        // Drawing finishes (no file is read) and draws no markup colour.
        const QImage picture = shell->grab().toImage();
        QVERIFY(!picture.isNull());
        if (isMarkup)
            QVERIFY(PixelProbe::boundsWhere(picture, isMagenta).isEmpty());
        bool turned = false;
        QTimer::singleShot(0, this, [&turned] { turned = true; });
        QTRY_VERIFY(turned);
    }
};

QTEST_MAIN(TestHostileText)
#include "tst_hostile_text.moc"
