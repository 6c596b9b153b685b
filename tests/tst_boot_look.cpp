/*
 * Boots the whole app against a scripted service and judges the boot screen by its pixels. For
 * each row prepare scripts the replies and the stored token, startBoot builds and shows the app,
 * and record stores the status, the progress and two images at the start and at each stateChanged.
 * accentPerPhase moves the manual clock until a fitting state has been drawn, then examines the
 * stored images rather than the live widgets. The other test uses no manual clock and measures the
 * opening pause with a real timer.
 */
#include <QElapsedTimer>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "app/drovik_app.h"
#include "boot/boot_screen.h"
#include "clock_steps.h"
#include "json_literal.h"
#include "pixel_probe.h"
#include "raw_download.h"
#include "test_services.h"

namespace {

const QColor cyan = QColor::fromRgba(0xFF00FFFF);
const QColor amber = QColor::fromRgba(0xFFFFB000);
// Lower limit, in milliseconds, for the first status change in firstRequestWaitsForThePause.
constexpr int pauseMs = 500;

// The course prepare sets up: no update and no token, no update and a token the service accepts,
// or a newer version whose download breaks off.
enum class Boot { noToken, tokenAccepted, updateCut };

// One state of the boot screen as it was drawn.
struct DrawnState {
    QString status;
    // Filled share of the bar: accentPerPhase expects the fill to cover the bar's width times this
    // value.
    double progress;
    QImage bar;
    QImage statusLine;
};

// A single pixel near the colour makes the bounds non-empty, so the negated checks in
// accentPerPhase fail on even a trace of the wrong accent.
bool shows(const QImage &image, const QColor &colour) {
    return !PixelProbe::boundsWhere(image, PixelProbe::near(colour, 24)).isEmpty();
}

} // namespace

// Lets the enum serve as a QTest data column. The macro specialises a Qt template and has to stand
// at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Boot)

class TestBootLook : public QObject {
    Q_OBJECT

    std::unique_ptr<ManualClock> clock;
    std::unique_ptr<FakeService> service;
    std::unique_ptr<TestServices> services;
    MemoryStore *store = nullptr;
    FakePlatform *platform = nullptr;
    std::unique_ptr<QTemporaryDir> temp;
    std::unique_ptr<DrovikApp> app;
    // In the order drawn, starting with the state found right after construction. Emptied after
    // each row, so that a row can't match a state left by the one before.
    QList<DrawnState> drawn;

    // Finds the bar by its fixed height of 2, the first such descendant winning. Another widget
    // fixed at that height could be taken for it.
    static QWidget *progressBar(BootScreen *boot) {
        for (QWidget *child : boot->findChildren<QWidget *>())
            if (child->minimumHeight() == 2 && child->maximumHeight() == 2)
                return child;
        return nullptr;
    }
    // Finds the label by the text it shows now. When called from stateChanged this requires the
    // label to carry the new status already; otherwise the result is null and record fails the
    // test.
    static QLabel *statusLine(BootScreen *boot) {
        for (QLabel *label : boot->findChildren<QLabel *>())
            if (label->text() == boot->status())
                return label;
        return nullptr;
    }
    // A failed QVERIFY here marks the test as failed but returns only from this function, so
    // startBoot and the signal handler carry on without the new entry.
    void record(BootScreen *boot) {
        QWidget *bar = progressBar(boot);
        QLabel *status = statusLine(boot);
        QVERIFY(bar);
        QVERIFY(status);
        drawn << DrawnState{boot->status(), boot->progress(), PixelProbe::grab(bar),
                            PixelProbe::grab(status)};
    }

    // Call it before startBoot, so that the replies and the token are in place by the time the
    // boot asks for them.
    void prepare(Boot boot) {
        const QByteArray noUpdate = jsonLiteral("{'latest_version':'1.0.0'}");
        switch (boot) {
        case Boot::noToken:
            service->script("/system/check_update", ScriptedReply::json(200, noUpdate));
            break;
        case Boot::tokenAccepted:
            service->script("/system/check_update", ScriptedReply::json(200, noUpdate));
            store->values.insert(SecureStorage::tokenKey, "good-token");
            service->script("/auto_login", ScriptedReply::json(
                                               200, jsonLiteral("{'username':'neo','level':'1'}")));
            break;
        case Boot::updateCut: {
            // Half of the installer arrives, in pieces, before the connection drops.
            const QByteArray installer(4000, 'x');
            service->script("/drovik_setup.exe", rawDownloadReply({installer, 4, 30, false, true,
                                                                   RawDownload::Ending::cut}));
            // The fake service's own address replaces %1, which sends the download to the reply
            // scripted above. Version 1.1.0 is newer than the 1.0.0 named in the other boots, so
            // it counts as an update.
            const QString offer = QStringLiteral("{\"latest_version\":\"1.1.0\",\"download_url\":"
                                                 "\"%1/drovik_setup.exe\"}")
                                      .arg(service->baseUrl());
            service->script("/system/check_update", ScriptedReply::json(200, offer.toUtf8()));
            break;
        }
        }
    }

    // Returns null if the app doesn't open on a boot screen; the caller has to check.
    BootScreen *startBoot() {
        app = std::make_unique<DrovikApp>(*services);
        auto *boot = qobject_cast<BootScreen *>(app->currentScreen());
        if (!boot)
            return nullptr;
        app->resize(1280, 720);
        app->show();
        // The first state was set before anything could be connected to the signal, so it is
        // recorded by hand. The window is sized and shown first, so that the images have their
        // final layout.
        record(boot);
        connect(boot, &BootScreen::stateChanged, this, [this, boot] { record(boot); });
        return boot;
    }

private slots:
    void init() {
        clock = std::make_unique<ManualClock>();
        service = std::make_unique<FakeService>();
        services = std::make_unique<TestServices>(*service, *clock);
        store = services->store;
        // A fresh folder for each test; QTemporaryDir removes it with its contents when the next
        // init replaces it.
        temp = std::make_unique<QTemporaryDir>();
        platform = &services->platform;
        platform->temporaryFolder = temp->path();
    }
    void cleanup() {
        // The app goes first, while the services and the clock it was built on still exist.
        app.reset();
        // A boot left in one of its pauses ends it now, rather than as a suspended frame that
        // LeakSanitizer would count as lost at exit.
        clock.reset();
        drawn.clear();
    }

    // Every state whose status matches is drawn in one accent: the bar's fill and the status
    // line, with no trace of the other accent.
    void accentPerPhase_data() {
        QTest::addColumn<Boot>("boot");
        QTest::addColumn<QString>("status"); // a pattern of the whole status line
        QTest::addColumn<bool>("updating");

        // The statuses are regular expressions, hence the escaped brackets and dots. Only the
        // download row needs a variable part, \d+ for the percentage.
        QTest::newRow("created") << Boot::noToken << "\\[ ИНИЦИАЛИЗАЦИЯ ЯДРА DROVIK OS\\.\\.\\. \\]"
                                 << false;
        QTest::newRow("version check")
            << Boot::noToken << "\\[ СИНХРОНИЗАЦИЯ ВЕРСИИ С ЯДРОМ\\.\\.\\. \\]" << false;
        QTest::newRow("vault check")
            << Boot::noToken << "\\[ ПРОВЕРКА ЛОКАЛЬНОГО СЕЙФА\\.\\.\\. \\]" << false;
        QTest::newRow("token found")
            << Boot::tokenAccepted << "\\[ ТОКЕН НАЙДЕН\\. СВЯЗЬ С УЗЛОМ\\.\\.\\. \\]" << false;
        QTest::newRow("access granted")
            << Boot::tokenAccepted << "\\[ ДОСТУП РАЗРЕШЕН\\. ЗАПУСК\\.\\.\\. \\]" << false;
        QTest::newRow("update found")
            << Boot::updateCut << "\\[ НАЙДЕНО КРИТИЧЕСКОЕ ОБНОВЛЕНИЕ: 1\\.1\\.0 \\]" << false;
        QTest::newRow("downloading")
            << Boot::updateCut << "\\[ ЗАГРУЗКА ОБНОВЛЕНИЯ\\.\\.\\. \\d+% \\]" << true;
        QTest::newRow("download failed")
            << Boot::updateCut << "\\[ ОШИБКА ЗАГРУЗКИ ПАКЕТА\\. ЗАПУСК ТЕКУЩЕЙ ВЕРСИИ\\.\\.\\. \\]"
            << false;
    }
    void accentPerPhase() {
        QFETCH(Boot, boot);
        QFETCH(QString, status);
        QFETCH(bool, updating);
        // Anchoring makes the pattern cover the whole status, so a longer text that merely
        // contains it doesn't count.
        const QRegularExpression pattern(QRegularExpression::anchoredPattern(status));
        prepare(boot);
        BootScreen *screen = startBoot();
        QVERIFY(screen);
        const auto matching = [&] {
            QList<DrawnState> states;
            for (const DrawnState &state : drawn)
                if (pattern.match(state.status).hasMatch())
                    states << state;
            return states;
        };
        // The download row waits for a share of the installer to show on the bar.
        QVERIFY(advanceUntil(
            *clock,
            [&] {
                return std::any_of(drawn.begin(), drawn.end(), [&](const DrawnState &state) {
                    return pattern.match(state.status).hasMatch() && state.progress > 0;
                });
            },
            10000));

        // Amber belongs to the download alone: the rows for an update found and for a failed
        // download expect cyan.
        const QColor accent = updating ? amber : cyan;
        const QColor other = updating ? cyan : amber;
        for (const DrawnState &state : matching()) {
            const QString where =
                state.status + QStringLiteral(" at ") + QString::number(state.progress);
            QVERIFY2(shows(state.statusLine, accent), qPrintable(where));
            QVERIFY2(!shows(state.statusLine, other), qPrintable(where));
            QVERIFY2(!shows(state.bar, other), qPrintable(where));
            // With no progress there is no fill to measure; the status line and the absence of the
            // other accent have been checked by now.
            if (state.progress <= 0)
                continue;
            // The fill runs from the left edge over the progress's share of the bar.
            const QList<int> filled =
                PixelProbe::columnsWhere(state.bar, 0, PixelProbe::near(accent));
            QVERIFY2(!filled.isEmpty(), qPrintable(where));
            QCOMPARE(filled.first(), 0);
            // One column of rounding is allowed: a bar 400 pixels wide at progress 0.1 should have
            // 40 filled columns, and 39 to 41 pass.
            QVERIFY2(std::abs(static_cast<double>(filled.size()) -
                              state.bar.width() * state.progress) <= 1,
                     qPrintable(where + QStringLiteral(": ") + QString::number(filled.size())));
        }
    }

    // Nothing happens before the pause: the first request reaches the service only after the
    // status line has left its first text, and that change comes no earlier than the pause, in
    // real time.
    void firstRequestWaitsForThePause() {
        // Built without the manual clock, so the pause runs in real time. The platform pointer set
        // by init belonged to the object replaced here and must not be used in this test.
        services = std::make_unique<TestServices>(*service);
        QElapsedTimer realTime;
        QList<qint64> changedAt;
        // Stays at -1 until the request arrives, since 0 would be a valid time.
        qint64 requestedAt = -1;
        qsizetype changesBeforeRequest = -1;
        service->scriptHandler("/system/check_update", [&](const RecordedRequest &) {
            requestedAt = realTime.elapsed();
            changesBeforeRequest = changedAt.size();
            return ScriptedReply::json(200, jsonLiteral("{'latest_version':'1.0.0'}"));
        });
        // Started before the app is built, so the measured time includes the whole pause and can't
        // come out shorter than it.
        realTime.start();
        app = std::make_unique<DrovikApp>(*services);
        auto *boot = qobject_cast<BootScreen *>(app->currentScreen());
        QVERIFY(boot);
        QCOMPARE(boot->status(), QString("[ ИНИЦИАЛИЗАЦИЯ ЯДРА DROVIK OS... ]"));
        QList<QString> statuses;
        connect(boot, &BootScreen::stateChanged, this, [&, boot] {
            changedAt << realTime.elapsed();
            statuses << boot->status();
        });
        QVERIFY(service->requests().isEmpty());

        // Waiting this way runs the event loop, which lets the real timers and the request
        // proceed.
        QTRY_VERIFY_WITH_TIMEOUT(requestedAt >= 0, 5000);
        QCOMPARE(service->requests().first().path, QString("/system/check_update"));
        // Exactly one change precedes the request: the step from the first text to the version
        // check.
        QCOMPARE(changesBeforeRequest, 1);
        QCOMPARE(statuses.first(), QString("[ СИНХРОНИЗАЦИЯ ВЕРСИИ С ЯДРОМ... ]"));
        QVERIFY2(changedAt.first() >= pauseMs, qPrintable(QString::number(changedAt.first())));
        QVERIFY(requestedAt >= changedAt.first());
        // The handler refers to this function's variables.
        app.reset();
        service.reset();
    }
};

QTEST_MAIN(TestBootLook)
#include "tst_boot_look.moc"
