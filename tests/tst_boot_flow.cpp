#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "boot_step.h"
#include "clock_steps.h"
#include "core/boot_flow.h"
#include "held_reply.h"
#include "installer_fixtures.h"
#include "json_literal.h"
#include "raw_download.h"
#include "services/diagnostic_output.h"
#include "test_services.h"

using namespace std::chrono_literals;

namespace {

// The state before start() runs, so it opens each expected list. The other texts are spelled out
// here, so rewording a status in the flow fails these tests until both agree.
const BootStep created{BootFlow::initialStatus, 0.1, false};
const BootStep syncing{QStringLiteral("[ СИНХРОНИЗАЦИЯ ВЕРСИИ С ЯДРОМ... ]"), 0.1, false};
const BootStep vaultCheck{QStringLiteral("[ ПРОВЕРКА ЛОКАЛЬНОГО СЕЙФА... ]"), 0.4, false};
const BootStep tokenFound{QStringLiteral("[ ТОКЕН НАЙДЕН. СВЯЗЬ С УЗЛОМ... ]"), 0.7, false};
const BootStep accessGranted{QStringLiteral("[ ДОСТУП РАЗРЕШЕН. ЗАПУСК... ]"), 1.0, false};

const QString installerStart = QStringLiteral("[ ЗАПУСК УСТАНОВЩИКА... ПЕРЕЗАГРУЗКА ]");
const QString downloadFailed =
    QStringLiteral("[ ОШИБКА ЗАГРУЗКИ ПАКЕТА. ЗАПУСК ТЕКУЩЕЙ ВЕРСИИ... ]");
// Anchored at both ends, with the whole percent as capture 1, so a status with extra text around
// the number doesn't count as a download report.
const QRegularExpression
    downloading(QStringLiteral("^\\[ ЗАГРУЗКА ОБНОВЛЕНИЯ\\.\\.\\. (\\d+)% \\]$"));

// The value none stands for no outcome signal so far: the tests wait for it to change, or check
// that it never did when the process ends or the flow is destroyed.
enum class Outcome { none, console, welcome };

// Statuses as shown, each with its moment in ms since the boot began.
using Timeline = QList<std::pair<QString, int>>;

// Reads and removals fail separately because they have different results: the first hides the
// token from the boot, the second leaves a refused token behind.
enum class StoreFault { none, reads, removals };

// One boot without update: what the store holds and does, how the service answers the token,
// and what follows.
struct TokenCase {
    // An empty optional means the store starts without a token, which is different from a token
    // that is an empty string.
    std::optional<QString> storedToken;
    StoreFault fault;
    ScriptedReply autoLoginReply;
    Outcome outcome;
    // The complete sequence, starting with the state before start(), so an extra, missing or
    // reordered state fails the row.
    QList<BootStep> steps;
    // Compared through storeHolding() with the store's whole content, so any other key left there
    // fails too.
    std::optional<QString> tokenAfterwards;
};

} // namespace

// Data columns carry values by metatype, so both types are declared here, at global scope, outside
// the unnamed namespace.
Q_DECLARE_METATYPE(ScriptedReply)
Q_DECLARE_METATYPE(TokenCase)

class TestBootFlow : public QObject {
    Q_OBJECT

    InstallerFixtures installers;
    std::unique_ptr<ManualClock> clock;
    std::unique_ptr<FakeService> service;
    std::unique_ptr<QTemporaryDir> temporaryFolder;
    std::unique_ptr<TestServices> services;
    MemoryStore *store = nullptr;
    FakePlatform *platform = nullptr;
    std::unique_ptr<BootFlow> flow;

    QList<BootStep> steps;
    // When each step came, on the flow's clock.
    QList<std::chrono::milliseconds> stepTimes;
    QStringList printed;
    Outcome outcome = Outcome::none;
    int outcomesAnnounced = 0;
    int consoleForecasts = 0;
    // Has a meaning only after announced() has run in the current row.
    BootStep stepAtOutcome;
    std::optional<ConsoleProfile> console;

    // Reads the three properties live, so it needs an existing flow and must be called at the
    // moment of interest, not later.
    BootStep currentStep() const { return {flow->status(), flow->progress(), flow->isUpdating()}; }
    // Runs inside the outcome signal. A state change made after the signal would be added to steps
    // but not to stepAtOutcome, so comparing the two reveals a wrong order.
    void announced(Outcome what) {
        outcome = what;
        ++outcomesAnnounced;
        stepAtOutcome = currentStep();
    }

    void startFlow() {
        flow = std::make_unique<BootFlow>(*services);
        steps = {currentStep()};
        stepTimes = {clock->now()};
        connect(flow.get(), &BootFlow::stateChanged, this, [this] {
            steps << currentStep();
            stepTimes << clock->now();
        });
        connect(flow.get(), &BootFlow::consoleReady, this, [this](const ConsoleProfile &profile) {
            console = profile;
            announced(Outcome::console);
        });
        connect(flow.get(), &BootFlow::welcomeNeeded, this,
                [this] { announced(Outcome::welcome); });
        connect(flow.get(), &BootFlow::consoleLikely, this, [this] { ++consoleForecasts; });
        flow->start();
    }

    // The store's whole content when it holds only this token, or nothing.
    static QHash<QString, QString> storeHolding(const std::optional<QString> &token) {
        if (!token)
            return {};
        return {{SecureStorage::tokenKey, *token}};
    }

    // The file name matches the last segment of the download address in offerUpdateServedBy(); the
    // expected "open" call is built from this path.
    QString installerPath() const {
        return temporaryFolder->filePath(QStringLiteral("drovik_setup.exe"));
    }
    // Version 1.1.0 on offer (the platform runs 1.0.0), its installer served by the reply.
    void offerUpdateServedBy(const ScriptedReply &installer) {
        // The offer is scripted after init()'s answer for the same path, and the tests count on
        // the offer being the one served. The address is built at run time from the fake's base
        // URL.
        service->script(QStringLiteral("/drovik_setup.exe"), installer);
        const QJsonObject offer{{"latest_version", "1.1.0"},
                                {"download_url", service->baseUrl() + "/drovik_setup.exe"}};
        service->script(QStringLiteral("/system/check_update"),
                        ScriptedReply::json(200, QJsonDocument(offer).toJson()));
    }

private slots:
    // A failure here makes QTest skip the remaining tests, so none of them runs with incomplete
    // installer fixtures.
    void initTestCase() {
        QVERIFY2(installers.failure().isEmpty(), qPrintable(installers.failure()));
    }

    void init() {
        clock = std::make_unique<ManualClock>();
        temporaryFolder = std::make_unique<QTemporaryDir>();
        service = std::make_unique<FakeService>();
        services = std::make_unique<TestServices>(*service, *clock);
        platform = &services->platform;
        platform->temporaryFolder = temporaryFolder->path();
        platform->signatureCheck = checkedAgainst(installers.publisher().trust());
        store = services->store;
        // The version the platform runs: no update unless a test offers one.
        service->script("/system/check_update",
                        ScriptedReply::json(200, jsonLiteral("{'latest_version':'1.0.0'}")));
        setDiagnosticSink([this](const QString &line) { printed << line; });
    }
    void cleanup() {
        flow.reset();
        clock.reset();
        setDiagnosticSink({});
        steps.clear();
        stepTimes.clear();
        printed.clear();
        outcome = Outcome::none;
        outcomesAnnounced = 0;
        consoleForecasts = 0;
        console.reset();
    }

    void upToDateBootEndsOnTheToken_data() {
        QTest::addColumn<TokenCase>("boot");
        QTest::addColumn<bool>("askedAhead");
        const QString kept = QStringLiteral("kept-token");
        const QList<BootStep> toVault{created, syncing, vaultCheck};
        const QList<BootStep> toService = toVault + QList{tokenFound};
        const ScriptedReply profile = ScriptedReply::json(
            200, jsonLiteral("{'username':'neo','level':'3','first_name':'Томас',"
                             "'last_name':'anderson'}"));
        const ScriptedReply refusal = ScriptedReply::json(401, jsonLiteral("{'error':'BAD'}"));
        // Each boot as it reads the store at the vault check, and as it reads it when the screen
        // asks ahead at once, during the pause.
        const auto row = [](const char *name, const TokenCase &boot) {
            QTest::newRow(name) << boot << false;
            QTest::addRow("%s, asked ahead", name) << boot << true;
        };

        row("no token", TokenCase{std::nullopt, StoreFault::none, profile, Outcome::welcome,
                                  toVault, std::nullopt});
        row("store unreadable",
            TokenCase{kept, StoreFault::reads, profile, Outcome::welcome, toVault, kept});
        row("token accepted", TokenCase{kept, StoreFault::none, profile, Outcome::console,
                                        toService + QList{accessGranted}, kept});
        row("token refused",
            TokenCase{kept, StoreFault::none, refusal, Outcome::welcome, toService, std::nullopt});
        row("service fails", TokenCase{kept, StoreFault::none, ScriptedReply::json(500, "{}"),
                                       Outcome::welcome, toService, std::nullopt});
        row("refused, the deletion fails",
            TokenCase{kept, StoreFault::removals, refusal, Outcome::welcome, toService, kept});
        row("accepted without a username",
            TokenCase{kept, StoreFault::none,
                      ScriptedReply::json(200, jsonLiteral("{'first_name':'A'}")), Outcome::welcome,
                      toService, kept});
        row("accepted, data not an object",
            TokenCase{kept, StoreFault::none, ScriptedReply::json(200, "[1]"), Outcome::welcome,
                      toService, kept});
    }
    void upToDateBootEndsOnTheToken() {
        QFETCH(TokenCase, boot);
        QFETCH(bool, askedAhead);
        if (boot.storedToken)
            store->values.insert(SecureStorage::tokenKey, *boot.storedToken);
        store->failReads = boot.fault == StoreFault::reads;
        store->failRemovals = boot.fault == StoreFault::removals;
        service->script("/auto_login", boot.autoLoginReply);
        startFlow();
        if (askedAhead)
            flow->askStoreAhead();

        QVERIFY(advanceUntil(*clock, [this] { return outcome != Outcome::none; }));
        // The store is read once, and what it says is reported only at the vault check, after
        // the update check: asked ahead or not, the boot shows and prints the same.
        flow->askStoreAhead();
        QCOMPARE(store->reads, 1);
        const auto storeReport =
            std::find_if(printed.cbegin(), printed.cend(), [](const QString &line) {
                return line.startsWith(QStringLiteral("[DEBUG_DROVIK] ХРАНИЛИЩЕ КЛЮЧЕЙ: read"));
            });
        QCOMPARE(storeReport != printed.cend(), boot.fault == StoreFault::reads);
        QVERIFY(storeReport > std::find(printed.cbegin(), printed.cend(),
                                        QStringLiteral("[DEBUG] ОБНОВЛЕНИЕ НЕ ТРЕБУЕТСЯ.")));
        QCOMPARE(outcome, boot.outcome);
        QCOMPARE(outcomesAnnounced, 1);
        // Only a store asked ahead forecasts the console, whenever it holds a token.
        const bool tokenRead = boot.storedToken && boot.fault != StoreFault::reads;
        QCOMPARE(consoleForecasts, askedAhead && tokenRead ? 1 : 0);
        QCOMPARE(steps, boot.steps);
        // The last state is set before the outcome is announced.
        QCOMPARE(stepAtOutcome, boot.steps.last());
        QCOMPARE(store->values, storeHolding(boot.tokenAfterwards));

        const bool tokenSent = boot.steps.contains(tokenFound);
        QCOMPARE(service->requestsTo("/auto_login").size(), tokenSent ? 1 : 0);
        if (tokenSent)
            QCOMPARE(service->requestsTo("/auto_login").first().body,
                     QByteArray("{\"token\":\"") + boot.storedToken->toUtf8() + "\"}");
        QCOMPARE(console.has_value(), boot.outcome == Outcome::console);
        if (console) { // the names as the service sent them, not upper-cased
            QCOMPARE(console->username, QString("neo"));
            QCOMPARE(console->level, QString("3"));
            QCOMPARE(console->firstName, QString("Томас"));
            QCOMPARE(console->lastName, QString("anderson"));
            // The stored token is the session's: the contract's acceptance proves who signs.
            QCOMPARE(console->sessionToken, *boot.storedToken);
        }
    }

    void newerVersionOpensTheCheckedInstallerAndEnds() {
        offerUpdateServedBy(rawDownloadReply(
            {installers.signedByPublisher, 8, 30, true, true, RawDownload::Ending::complete}));
        // The boot never reaches the vault check: a store asked ahead, failing at that, has
        // nothing of it reported.
        store->failReads = true;
        startFlow();
        flow->askStoreAhead();
        QVERIFY(advanceUntil(
            *clock, [this] { return !platform->calls.isEmpty(); }, 10000));

        QCOMPARE(platform->calls, QStringList({"open " + installerPath(), "exit 0"}));
        QCOMPARE(platform->openedBytes, installers.signedByPublisher);
        QCOMPARE(printed.last(), "[DEBUG] ВЕРСИИ НЕ СОВПАДАЮТ! ЗАПУСКАЕМ ОБНОВЛЕНИЕ...");
        QVERIFY(printed.filter(QStringLiteral("ХРАНИЛИЩЕ КЛЮЧЕЙ")).isEmpty());

        QCOMPARE(steps.mid(0, 4),
                 QList<BootStep>({created,
                                  syncing,
                                  {"[ НАЙДЕНО КРИТИЧЕСКОЕ ОБНОВЛЕНИЕ: 1.1.0 ]", 0.1, false},
                                  {"[ ЗАГРУЗКА ОБНОВЛЕНИЯ... 0% ]", 0.0, true}}));
        // Every state after the found update is a download report, then the installer start at
        // the last share; the ended process leaves nothing more, and no outcome.
        const QList<BootStep> download = steps.mid(3, steps.size() - 4);
        int lastPercent = 0;
        for (const BootStep &step : download) {
            const QRegularExpressionMatch match = downloading.match(step.status);
            QVERIFY2(match.hasMatch() && step.isUpdating, qPrintable(describe(step)));
            const int percent = match.captured(1).toInt();
            QVERIFY2(percent >= lastPercent, qPrintable(describe(step)));
            QVERIFY2(percent <= step.progress * 100 + 1e-9 && step.progress * 100 < percent + 1,
                     qPrintable(describe(step)));
            lastPercent = percent;
        }
        QCOMPARE(download.last(), BootStep({"[ ЗАГРУЗКА ОБНОВЛЕНИЯ... 100% ]", 1.0, true}));
        QCOMPARE(steps.last(), BootStep({installerStart, 1.0, true}));
        QCOMPARE(outcome, Outcome::none);
    }

    // Where a package manager updates the client, a newer version is named, amber, for as long as
    // a failed download would show, and the boot goes on to the token; nothing is fetched,
    // checked or opened, and the check prints what it prints everywhere.
    void packageManagedPlatformNamesTheVersionAndGoesOn() {
        platform->ownUpdates = false;
        store->values.insert(SecureStorage::tokenKey, QStringLiteral("kept-token"));
        service->script("/auto_login",
                        ScriptedReply::json(200, jsonLiteral("{'username':'neo','level':'3'}")));
        offerUpdateServedBy({200, installers.signedByPublisher, "application/octet-stream", 0, {}});
        startFlow();

        QVERIFY(advanceUntil(
            *clock, [this] { return outcome != Outcome::none; }, 10000));
        QCOMPARE(outcome, Outcome::console);
        const QString notice = QStringLiteral("[ ДОСТУПНА ВЕРСИЯ 1.1.0: ОБНОВИТЕ ПАКЕТ ]");
        QCOMPARE(steps, QList<BootStep>({created,
                                         syncing,
                                         {"[ НАЙДЕНО КРИТИЧЕСКОЕ ОБНОВЛЕНИЕ: 1.1.0 ]", 0.1, false},
                                         {notice, 0.1, true},
                                         {notice, 0.1, false},
                                         vaultCheck,
                                         tokenFound,
                                         accessGranted}));
        QCOMPARE(stepTimes[4] - stepTimes[3], 2000ms);
        QCOMPARE(printed.last(), "[DEBUG] ВЕРСИИ НЕ СОВПАДАЮТ! ЗАПУСКАЕМ ОБНОВЛЕНИЕ...");
        QVERIFY(service->requestsTo("/drovik_setup.exe").isEmpty());
        QCOMPARE(platform->calls, QStringList());
        QCOMPARE(QDir(temporaryFolder->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList());
        QCOMPARE(store->values, storeHolding(QStringLiteral("kept-token")));
    }

    // A download that fails shows the failure with the last share, not updating any more, and
    // the boot goes on to the vault check and its outcome.
    void failedDownloadContinuesTheBoot_data() {
        QTest::addColumn<ScriptedReply>("installer");
        QTest::newRow("404") << ScriptedReply{404, "not here", "text/plain", 0, {}};
        QTest::newRow("unsigned") << ScriptedReply{
            200, installers.notSigned, "application/octet-stream", 0, {}};
    }
    void failedDownloadContinuesTheBoot() {
        QFETCH(ScriptedReply, installer);
        offerUpdateServedBy(installer);
        startFlow();

        QVERIFY(advanceUntil(
            *clock, [this] { return outcome != Outcome::none; }, 10000));
        QCOMPARE(outcome, Outcome::welcome);
        const qsizetype failed =
            std::find_if(steps.cbegin(), steps.cend(),
                         [](const BootStep &step) { return step.status == downloadFailed; }) -
            steps.cbegin();
        QVERIFY(failed > 0 && failed < steps.size());
        QVERIFY(steps[failed - 1].isUpdating);
        QCOMPARE(steps[failed], BootStep({downloadFailed, steps[failed - 1].progress, false}));
        QCOMPARE(steps.mid(failed + 1), QList<BootStep>({vaultCheck}));
        QCOMPARE(platform->calls, QStringList());
        QCOMPARE(platform->temporaryDirectoryDiscards, 1);
    }

    // Each pause lasts its time exactly and lies where the operator sees it: 500 ms before the
    // version check, 1 s on the found update, 1 s on the installer start before it opens, 2 s on
    // a failed download or a named package. A download's reports are shown here by its first.
    void pausesLastTheirTimeExactly_data() {
        QTest::addColumn<QString>("update");
        QTest::addColumn<Timeline>("timeline");
        QTest::addColumn<int>("installerOpenedAt");
        const QString found = QStringLiteral("[ НАЙДЕНО КРИТИЧЕСКОЕ ОБНОВЛЕНИЕ: 1.1.0 ]");
        const QString firstReport = QStringLiteral("[ ЗАГРУЗКА ОБНОВЛЕНИЯ... 0% ]");
        const QString named = QStringLiteral("[ ДОСТУПНА ВЕРСИЯ 1.1.0: ОБНОВИТЕ ПАКЕТ ]");
        QTest::newRow("no update")
            << "none"
            << Timeline{{created.status, 0}, {syncing.status, 500}, {vaultCheck.status, 500}} << -1;
        QTest::newRow("download fails")
            << "404"
            << Timeline{{created.status, 0}, {syncing.status, 500},  {found, 500},
                        {firstReport, 1500}, {downloadFailed, 1500}, {vaultCheck.status, 3500}}
            << -1;
        QTest::newRow("installer opens") << "signed"
                                         << Timeline{{created.status, 0},
                                                     {syncing.status, 500},
                                                     {found, 500},
                                                     {firstReport, 1500},
                                                     {installerStart, 1500}}
                                         << 2500;
        QTest::newRow("package named")
            << "package"
            << Timeline{{created.status, 0}, {syncing.status, 500}, {found, 500},
                        {named, 1500},       {named, 3500},         {vaultCheck.status, 3500}}
            << -1;
    }
    void pausesLastTheirTimeExactly() {
        QFETCH(QString, update);
        QFETCH(Timeline, timeline);
        QFETCH(int, installerOpenedAt);
        if (update == QLatin1String("404"))
            offerUpdateServedBy({404, "not here", "text/plain", 0, {}});
        else if (update != QLatin1String("none"))
            offerUpdateServedBy(
                {200, installers.signedByPublisher, "application/octet-stream", 0, {}});
        platform->ownUpdates = update != QLatin1String("package");
        startFlow();
        const auto ended = [&] { return outcome != Outcome::none || !platform->calls.isEmpty(); };
        QVERIFY(advanceUntil(*clock, ended, 10000));
        if (installerOpenedAt >= 0) {
            QCOMPARE(platform->calls.value(0), "open " + installerPath());
            QCOMPARE(clock->now(), std::chrono::milliseconds(installerOpenedAt));
        }

        Timeline shown;
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const bool laterReport = downloading.match(steps[i].status).hasMatch() &&
                                     downloading.match(steps[i - 1].status).hasMatch();
            if (!laterReport)
                shown.append({steps[i].status, int(stepTimes[i].count())});
        }
        QCOMPARE(shown, timeline);
    }

    // A flow that is gone when the refusal arrives leaves the token and announces nothing.
    void aFlowGoneMidwayDoesNothingMore() {
        store->values.insert(SecureStorage::tokenKey, "old-token");
        HeldReply refusal;
        service->script("/auto_login", refusal.reply());
        startFlow();
        QVERIFY(advanceUntil(*clock, [&refusal] { return refusal.isHeld(); }));
        flow.reset();
        refusal.answer(401, jsonLiteral("{'error':'X'}"));
        QTRY_VERIFY(refusal.isTakenIn());
        QCOMPARE(store->values, storeHolding(QStringLiteral("old-token")));
        QCOMPARE(outcome, Outcome::none);
    }
};

// The flow needs an event loop but no widgets, so a core application is enough.
QTEST_GUILESS_MAIN(TestBootFlow)
#include "tst_boot_flow.moc"
