/*
 * Boots the app on a hand-moved clock, against a scripted service and a fake platform, and follows
 * the self-update from the version check to the start of the installer or back to the ordinary
 * boot. Such a test scripts the replies and the platform first, calls startBoot, then moves the
 * clock with advanceUntil until an awaited status, request or platform call turns up. Meanwhile
 * the boot screen's signal fills _shown and the diagnostic sink fills _lines, both stamped from
 * the same clock, so that order and pauses can be compared to the millisecond. Two tests stand
 * apart and boot nothing: one on the private download folder, one on printing to standard output.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>
#include <unistd.h>

#include "app/drovik_app.h"
#include "boot/boot_screen.h"
#include "clock_steps.h"
#include "installer_fixtures.h"
#include "platform/private_folder.h"
#include "raw_download.h"
#include "services/diagnostic_output.h"
#include "test_files.h"
#include "test_services.h"

namespace {

// These texts are matched whole by indexOf, so a change of wording on the boot screen has to be
// repeated here, or the waits run out without a match.
const QString syncStatus = QStringLiteral("[ СИНХРОНИЗАЦИЯ ВЕРСИИ С ЯДРОМ... ]");
const QString vaultStatus = QStringLiteral("[ ПРОВЕРКА ЛОКАЛЬНОГО СЕЙФА... ]");
const QString startStatus = QStringLiteral("[ ЗАПУСК УСТАНОВЩИКА... ПЕРЕЗАГРУЗКА ]");
const QString failedStatus = QStringLiteral("[ ОШИБКА ЗАГРУЗКИ ПАКЕТА. ЗАПУСК ТЕКУЩЕЙ ВЕРСИИ... ]");
// Just the fixed start of the line: the reason after it differs by failure, so the test asks only
// that some text follows.
const QString criticalPrefix = QStringLiteral("[DEBUG] КРИТИЧЕСКИЙ СБОЙ ПРОВЕРКИ: ");
// Anchored at both ends, with the number as its one capture: "[ ЗАГРУЗКА ОБНОВЛЕНИЯ... 42% ]"
// matches and gives 42, while the failure text, which also speaks of loading, does not match.
const QRegularExpression
    downloadStatus(QStringLiteral("^\\[ ЗАГРУЗКА ОБНОВЛЕНИЯ\\.\\.\\. (\\d+)% \\]$"));

QString foundStatus(const QString &version) {
    return QStringLiteral("[ НАЙДЕНО КРИТИЧЕСКОЕ ОБНОВЛЕНИЕ: ") + version + QStringLiteral(" ]");
}

// One state of the boot screen as it was shown, and when (ms after the boot started, on its
// clock).
struct Shown {
    qint64 at;
    QString status;
    double progress;
    // Expected false while the update-found status shows, true through the download and the start
    // text, and false again once the failure text appears.
    bool updating;
};

// Where the installer comes from and what the platform offers, for one failing update.
struct FailingUpdate {
    QString source; // a path on the fake service, or a whole address
    // Scripted only when the source is a path; a whole address is never served by the fake
    // service.
    ScriptedReply reply;
    QString folder; // "temp": a fresh folder; "file": a file in place of a folder; "": none
    // Rows that leave this out get a handler that starts, so just the row about a failing handler
    // names it.
    bool handlerStarts = true;
};

} // namespace

// Lets the struct travel through addColumn and QFETCH. It has to stand at global scope, as the
// macro specialises a template of Qt's.
Q_DECLARE_METATYPE(FailingUpdate)

class SelfUpdateTest : public QObject {
    Q_OBJECT

    InstallerFixtures _installers;
    // A reference into _installers, which therefore has to stay declared above it: members are
    // initialised in the order of declaration.
    const QByteArray &_signed = _installers.signedByPublisher;

    std::unique_ptr<ManualClock> _clock;
    std::unique_ptr<FakeService> _service;
    std::unique_ptr<QTemporaryDir> _temp;
    std::unique_ptr<TestServices> _services;
    // Not owned: it points into *_services and is set anew by init, because each test row gets new
    // services.
    FakePlatform *_platform = nullptr;
    // One entry for each stateChanged signal, not for each distinct status, so a status can occur
    // several times with different progress.
    QList<Shown> _shown;
    QList<QPair<qint64, QString>> _lines;
    std::unique_ptr<DrovikApp> _app;

    QString installerUrl() const {
        return _service->baseUrl() + QStringLiteral("/drovik_setup.exe");
    }
    QString installerPath() const { return _temp->filePath(QStringLiteral("drovik_setup.exe")); }

    // The version service's answer: the latest version (left out when undefined) and the
    // installer's address.
    void offer(const QJsonValue &latest, const QJsonValue &url) {
        QJsonObject data;
        if (!latest.isUndefined())
            data.insert(QStringLiteral("latest_version"), latest);
        if (!url.isUndefined())
            data.insert(QStringLiteral("download_url"), url);
        // QJsonObject keeps its keys sorted, so download_url goes out before latest_version
        // whatever the order of insertion. Tests that need another order or another shape write
        // the bytes themselves.
        offerBody(QJsonDocument(data).toJson(QJsonDocument::Compact));
    }
    void offerBody(const QByteArray &body) {
        _service->script(QStringLiteral("/system/check_update"), ScriptedReply::json(200, body));
    }
    // Boots with version 1.1.0 on offer, the installer served by the given reply.
    void bootWithUpdateServedBy(const ScriptedReply &installer) {
        _service->script(QStringLiteral("/drovik_setup.exe"), installer);
        // Differs from the 1.0.0 that init gives the platform, which is what sets the update
        // going.
        offer(QStringLiteral("1.1.0"), installerUrl());
        startBoot();
    }

    void startBoot() {
        _app = std::make_unique<DrovikApp>(*_services);
        auto *boot = qobject_cast<BootScreen *>(_app->currentScreen());
        // On failure QVERIFY returns from this helper alone: the test counts as failed, but its
        // caller runs on with nothing recorded.
        QVERIFY(boot);
        // Connected after the app is built, so only later changes are recorded; tests that read
        // _shown.first() rely on the sync status being signalled after this point. The values are
        // copied at the signal, since the screen may have moved on by the time they are compared.
        connect(boot, &BootScreen::stateChanged, this, [this, boot] {
            _shown << Shown{_clock->now().count(), boot->status(), boot->progress(),
                            boot->isUpdating()};
        });
    }

    // Gives the first match, or -1 while the status has not been shown, which is what the waits
    // test for. For a repeated status this is its earliest showing.
    int indexOf(const QString &status) const {
        for (int i = 0; i < _shown.size(); ++i)
            if (_shown[i].status == status)
                return i;
        return -1;
    }
    QStringList printed() const {
        QStringList texts;
        for (const auto &[at, text] : _lines)
            texts << text;
        return texts;
    }
    // Looks through the whole record, so even a moment of updating between two waits is found.
    bool everUpdating() const {
        return std::any_of(_shown.begin(), _shown.end(), [](const Shown &s) { return s.updating; });
    }
    // The states from the first download status up to the one that ends the download.
    QList<Shown> downloadPhase() const {
        QList<Shown> phase;
        // The else belongs to the inner if: other states are skipped until the first download
        // status, and the first other state after it ends the loop. Sync, found, 0%, 40%, start
        // gives 0% and 40%.
        for (const Shown &shown : _shown)
            if (downloadStatus.match(shown.status).hasMatch())
                phase << shown;
            else if (!phase.isEmpty())
                break;
        return phase;
    }

private slots:
    // The installers are made once for the whole run. If that failed, Qt Test runs none of the
    // test functions, rather than letting each fail for want of its bytes.
    void initTestCase() {
        QVERIFY2(_installers.failure().isEmpty(), qPrintable(_installers.failure()));
    }

    // Runs before every data row, so no row sees the requests, calls or files of another. The
    // clock and the service come before the services that are built on them.
    void init() {
        _clock = std::make_unique<ManualClock>();
        _service = std::make_unique<FakeService>();
        _temp = std::make_unique<QTemporaryDir>();
        _services = std::make_unique<TestServices>(*_service, *_clock);
        _platform = &_services->platform;
        _platform->version = QStringLiteral("1.0.0");
        _platform->temporaryFolder = _temp->path();
        // Signatures are judged against the fixtures' own publisher, so an installer signed by the
        // other publisher is refused although its signature is intact.
        _platform->signatureCheck = checkedAgainst(_installers.publisher().trust());
        _shown.clear();
        _lines.clear();
        // The sink reads _clock for each line, so it depends on the clock made above.
        setDiagnosticSink(
            [this](const QString &line) { _lines << qMakePair(_clock->now().count(), line); });
    }

    // The app goes first, while the clock and services it was built on still exist. The sink is
    // emptied too, because its lambda reads the clock that has just been dropped.
    void cleanup() {
        _app.reset();
        _clock.reset();
        setDiagnosticSink({});
        _service.reset();
    }

    void decidesOnTheVersion_data() {
        QTest::addColumn<QJsonValue>("latest");
        QTest::addColumn<QString>("shown"); // as printed and in the update-found status
        QTest::addColumn<bool>("updates");
        QTest::newRow("same version") << QJsonValue("1.0.0") << "1.0.0" << false;
        // Any difference from the installed version counts, not only a higher number: 0.9.0
        // against 1.0.0 updates as well, and so does a mere build number.
        QTest::newRow("older version") << QJsonValue("0.9.0") << "0.9.0" << true;
        QTest::newRow("newer version") << QJsonValue("1.1.0") << "1.1.0" << true;
        QTest::newRow("same version with a build number")
            << QJsonValue("1.0.0+7") << "1.0.0+7" << true;
        // A latest version that is not text is compared and shown in its printed form, so 1
        // becomes "1" and a missing one "null"; neither equals "1.0.0", so both update.
        QTest::newRow("a number") << QJsonValue(1) << "1" << true;
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << "null" << true;
    }
    void decidesOnTheVersion() {
        QFETCH(QJsonValue, latest);
        QFETCH(QString, shown);
        QFETCH(bool, updates);
        offer(latest, installerUrl());
        startBoot();

        if (updates) {
            // The request for the installer is the proof of the decision; how the download ends is
            // left to other tests.
            QVERIFY(advanceUntil(
                *_clock, [&] { return !_service->requestsTo("/drovik_setup.exe").isEmpty(); },
                5000));
            QVERIFY(printed().contains("[DEBUG] ВЕРСИЯ НА СЕРВЕРЕ: " + shown));
            QVERIFY(printed().contains("[DEBUG] ВЕРСИИ НЕ СОВПАДАЮТ! ЗАПУСКАЕМ ОБНОВЛЕНИЕ..."));
            // Index 1 comes straight after the sync status, so nothing may be shown between the
            // two.
            QCOMPARE(_shown.at(1).status, foundStatus(shown));
            QVERIFY(!_shown.at(1).updating);
            return;
        }
        QVERIFY(advanceUntil(
            *_clock, [&] { return indexOf(vaultStatus) >= 0; }, 5000));
        // Being the last line at the time of the vault check, it also shows that nothing was
        // printed after the decision.
        QCOMPARE(printed().last(), "[DEBUG] ОБНОВЛЕНИЕ НЕ ТРЕБУЕТСЯ.");
        QVERIFY(_service->requestsTo("/drovik_setup.exe").isEmpty());
        QCOMPARE(_shown.first().status, syncStatus);
        QCOMPARE(_shown.first().progress, 0.1);
        QCOMPARE(_shown.at(1).status, vaultStatus);
        QVERIFY(!everUpdating());
    }

    void printsTheCheckLines_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("lines");
        // The lines shared by all rows; they end with the request, so what follows depends on the
        // reply alone.
        const QStringList head{
            "[DEBUG] ЗАПУСК ПРОВЕРКИ ОБНОВЛЕНИЙ...", "[DEBUG] ЧИТАЕМ PACKAGE_INFO...",
            "[DEBUG] ТЕКУЩАЯ ВЕРСИЯ ПРИЛОЖЕНИЯ: 1.0.0", "[DEBUG] ЗАПРОС К СЕРВЕРУ..."};
        // URL stands in for the installer's address, because data functions run before init, when
        // there is no service to ask for one. The replacement minds case, so the key download_url
        // is left alone.
        QTest::newRow("no update needed")
            << QByteArray(R"({"download_url":"URL","latest_version":"1.0.0"})") << 200
            << head + QStringList{"[DEBUG] ОТВЕТ СЕРВЕРА: {success: true, data: {download_url: "
                                  "URL, latest_version: 1.0.0}}",
                                  "[DEBUG] ВЕРСИЯ НА СЕРВЕРЕ: 1.0.0",
                                  "[DEBUG] ОБНОВЛЕНИЕ НЕ ТРЕБУЕТСЯ."};
        QTest::newRow("update found")
            << QByteArray(R"({"download_url":"URL","latest_version":"1.2.0"})") << 200
            << head + QStringList{"[DEBUG] ОТВЕТ СЕРВЕРА: {success: true, data: {download_url: "
                                  "URL, latest_version: 1.2.0}}",
                                  "[DEBUG] ВЕРСИЯ НА СЕРВЕРЕ: 1.2.0",
                                  "[DEBUG] ВЕРСИИ НЕ СОВПАДАЮТ! ЗАПУСКАЕМ ОБНОВЛЕНИЕ..."};
        // The same data with its keys the other way round: the printed answer has to keep the
        // order received, which a parser that sorts its keys would lose.
        QTest::newRow("no update needed, the version sent first")
            << QByteArray(R"({"latest_version":"1.0.0","download_url":"URL"})") << 200
            << head + QStringList{"[DEBUG] ОТВЕТ СЕРВЕРА: {success: true, data: {latest_version: "
                                  "1.0.0, download_url: URL}}",
                                  "[DEBUG] ВЕРСИЯ НА СЕРВЕРЕ: 1.0.0",
                                  "[DEBUG] ОБНОВЛЕНИЕ НЕ ТРЕБУЕТСЯ."};
        QTest::newRow("update found, the version sent first")
            << QByteArray(R"({"latest_version":"1.2.0","download_url":"URL"})") << 200
            << head + QStringList{"[DEBUG] ОТВЕТ СЕРВЕРА: {success: true, data: {latest_version: "
                                  "1.2.0, download_url: URL}}",
                                  "[DEBUG] ВЕРСИЯ НА СЕРВЕРЕ: 1.2.0",
                                  "[DEBUG] ВЕРСИИ НЕ СОВПАДАЮТ! ЗАПУСКАЕМ ОБНОВЛЕНИЕ..."};
        // The line carries the code SERVER_ERROR, not the "maintenance" of the body, and no
        // version line follows.
        QTest::newRow("check refused")
            << QByteArray(R"({"error":"maintenance"})") << 500
            << head + QStringList{"[DEBUG] ОТВЕТ СЕРВЕРА: {success: false, error: SERVER_ERROR}"};
    }
    void printsTheCheckLines() {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(QStringList, lines);
        // The installer's path gets no reply here, so the rows that find an update go through a
        // failed download before the vault check.
        _service->script(
            QStringLiteral("/system/check_update"),
            ScriptedReply::json(status, reply.replace("URL", installerUrl().toUtf8())));
        lines.replaceInStrings(QStringLiteral("URL"), installerUrl());
        startBoot();

        // The boot goes on in every case (after the failed download where there is one), and
        // nothing more is printed on the way.
        QVERIFY(advanceUntil(
            *_clock, [&] { return indexOf(vaultStatus) >= 0; }, 10000));
        // Compares the whole list, so a missing, extra or misplaced line fails the row.
        QCOMPARE(printed(), lines);
    }

    void criticalFailureEndsTheCheck_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("versionKnown");
        QTest::addColumn<bool>("updateFound");
        // The update is announced before the address is looked at, so a missing or unusable
        // address fails only after the update-found status.
        QTest::newRow("download_url missing")
            << QByteArray(R"({"latest_version":"2.0.0"})") << true << true;
        QTest::newRow("download_url not text")
            << QByteArray(R"({"download_url":42,"latest_version":"2.0.0"})") << true << true;
        // An array holds no version to read, so the check fails after the request but before any
        // update is announced.
        QTest::newRow("data not an object") << QByteArray(R"(["2.0.0"])") << true << false;
        QTest::newRow("version unknown")
            << QByteArray(R"({"download_url":"x","latest_version":"2.0.0"})") << false << false;
    }
    void criticalFailureEndsTheCheck() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, versionKnown);
        QFETCH(bool, updateFound);
        offerBody(reply);
        if (!versionKnown)
            _platform->version.reset();
        startBoot();

        QVERIFY(advanceUntil(
            *_clock, [&] { return indexOf(vaultStatus) >= 0; }, 5000));
        const auto [failedAt, failure] = _lines.last();
        QVERIFY2(failure.startsWith(criticalPrefix), qPrintable(failure));
        QVERIFY(failure.size() > criticalPrefix.size());
        QVERIFY(!everUpdating());
        QVERIFY(_service->requestsTo("/drovik_setup.exe").isEmpty());
        // Without a known version of its own the app fails before asking, so a request is expected
        // exactly when the version is known.
        QCOMPARE(_service->requestsTo("/system/check_update").isEmpty(), !versionKnown);

        const int found = indexOf(foundStatus(QStringLiteral("2.0.0")));
        QCOMPARE(found >= 0, updateFound);
        if (updateFound) // the line follows the update-found status and its 1 s pause
            QCOMPARE(failedAt - _shown[found].at, 1000);
    }

    void downloadFailureFallsBack_data() {
        QTest::addColumn<FailingUpdate>("update");
        const QString installer = QStringLiteral("/drovik_setup.exe");
        const auto served = [](const QByteArray &bytes) {
            return ScriptedReply{200, bytes, "application/octet-stream", 0, {}};
        };
        QTest::newRow("404") << FailingUpdate{
            installer, ScriptedReply{404, "not here", "text/plain", 0, {}}, "temp"};
        RawDownload cut{_signed, 4, 30, false, true, RawDownload::Ending::cut};
        QTest::newRow("connection cut") << FailingUpdate{installer, rawDownloadReply(cut), "temp"};
        // The path names a plain file, so nothing can be created beneath it.
        QTest::newRow("temporary folder not writable")
            << FailingUpdate{installer, served(_signed), "file"};
        QTest::newRow("no temporary folder") << FailingUpdate{installer, served(_signed), ""};
        QTest::newRow("unsigned") << FailingUpdate{installer, served(_installers.notSigned),
                                                   "temp"};
        QTest::newRow("changed after signing")
            << FailingUpdate{installer, served(_installers.changedAfterSigning), "temp"};
        QTest::newRow("signed by another publisher")
            << FailingUpdate{installer, served(_installers.signedByOtherPublisher), "temp"};
        QTest::newRow("plain http to a remote host")
            << FailingUpdate{"http://updates.example.com/drovik_setup.exe", {}, "temp"};
        QTest::newRow("handler cannot start")
            << FailingUpdate{installer, served(_signed), "temp", false};
    }
    void downloadFailureFallsBack() {
        QFETCH(FailingUpdate, update);
        // A leading slash marks a path on the fake service, which is scripted and put behind its
        // base address; any other source is offered as it stands.
        const bool local = update.source.startsWith(QLatin1Char('/'));
        if (local)
            _service->script(update.source, update.reply);
        offer(QStringLiteral("1.1.0"), local ? _service->baseUrl() + update.source : update.source);
        if (update.folder == QLatin1String("file")) {
            const QString file = _temp->filePath(QStringLiteral("file"));
            QVERIFY(writeFile(file, "x"));
            _platform->temporaryFolder = file;
        } else if (update.folder.isEmpty()) {
            _platform->temporaryFolder.clear();
        }
        _platform->handlerStarts = update.handlerStarts;
        startBoot();

        QVERIFY(advanceUntil(
            *_clock, [&] { return indexOf(failedStatus) >= 0; }, 10000));
        const int failed = indexOf(failedStatus);
        QVERIFY(!_shown[failed].updating);
        QCOMPARE(_shown[failed].progress, _shown[failed - 1].progress); // keeps its last value
        QVERIFY(_shown[failed - 1].updating);

        // The failure text stays for 2 s, then the boot goes on with the vault check.
        QVERIFY(advanceUntil(
            *_clock, [&] { return indexOf(vaultStatus) >= 0; }, 5000));
        QCOMPARE(_shown[indexOf(vaultStatus)].at - _shown[failed].at, 2000);
        // The vault check is the very next state, so nothing else is shown during the pause.
        QCOMPARE(indexOf(vaultStatus), failed + 1);

        // An attempt to open is recorded even when the handler fails, but no exit follows it. In
        // the other rows the installer never gets as far as being opened.
        const QStringList opened =
            update.handlerStarts ? QStringList() : QStringList{"open " + installerPath()};
        QCOMPARE(_platform->calls, opened);
        // Nothing is left: no installer, no partial download, and the folder is given up.
        QStringList left = QDir(_temp->path()).entryList(QDir::Files | QDir::Hidden);
        left.removeAll(QStringLiteral("file"));
        QCOMPARE(left, QStringList());
        QCOMPARE(_platform->temporaryDirectoryDiscards, 1);
    }

    // Whatever changes the installer after its check, the bytes opened are the bytes checked, or
    // nothing is opened.
    void opensOnlyTheCheckedBytes_data() {
        QTest::addColumn<QString>("swap");
        QTest::addColumn<bool>("opens");
        QTest::newRow("the installer path written after the check") << "path after check" << true;
        QTest::newRow("the checked file changed after the check") << "checked file" << false;
        QTest::newRow("the installer replaced before it is opened") << "before opening" << false;
    }
    void opensOnlyTheCheckedBytes() {
        QFETCH(QString, swap);
        QFETCH(bool, opens);
        // Bytes that differ from the offered installer but carry a real signature, from the
        // publisher that is not accepted.
        const QByteArray other = _installers.signedByOtherPublisher;
        const QString installer = installerPath();
        // Called once the signature has been checked, with the path of the file that was checked.
        // That is not yet the installer's final path, so the two can be tampered with separately.
        _platform->afterCheck = [&](const QString &checked) {
            if (swap == QLatin1String("path after check"))
                writeFile(installer, other);
            else if (swap == QLatin1String("checked file") && QFile::remove(checked))
                writeFile(checked, other);
        };
        bootWithUpdateServedBy({200, _signed, "application/octet-stream", 0, {}});
        // The start text stands for a second before the opening. The wait stops as soon as the
        // text appears, which leaves that second for the swap.
        if (swap == QLatin1String("before opening")) {
            QVERIFY(advanceUntil(
                *_clock, [&] { return indexOf(startStatus) >= 0; }, 10000));
            QVERIFY(QFile::remove(installer) && writeFile(installer, other));
        }

        if (opens) {
            QVERIFY(advanceUntil(
                *_clock, [&] { return !_platform->calls.isEmpty(); }, 10000));
            QCOMPARE(_platform->calls, QStringList({"open " + installer, "exit 0"}));
            // In this row other bytes were written to the installer's path after the check, yet
            // the checked ones have to be what is opened.
            QCOMPARE(_platform->openedBytes, _signed);
            return;
        }
        QVERIFY(advanceUntil(
            *_clock, [&] { return indexOf(failedStatus) >= 0; }, 10000));
        QCOMPARE(_platform->calls, QStringList());
        // The swapped file is removed too, not merely left unopened.
        QVERIFY(!QFileInfo::exists(installer));
        QCOMPARE(_platform->temporaryDirectoryDiscards, 1);
    }

    // A body too large or too slow ends as the download failure, within the limits.
    void downloadLimitsEndTheUpdate_data() {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<qint64>("maximumBytes");
        QTest::addColumn<int>("overallMs");
        QTest::addColumn<qint64>("minimumAverageRate");
        // 1 << 30 is 1073741824 bytes, far beyond the 100 bytes of the trickle, so in those rows
        // size cannot be what ends the download.
        const qint64 noCap = 1 << 30;
        // The cap is one byte short of the installer's length, the smallest excess there can be.
        QTest::newRow("declared length over the cap")
            << rawDownloadReply({_signed, 4, 20, false, true, RawDownload::Ending::complete})
            << qint64(_signed.size() - 1) << 60000 << qint64(0);
        // The body never completes, so the cap of 1048576 bytes has to be held against what has
        // arrived.
        QTest::newRow("endless body")
            << endlessDownloadReply(64 * 1024, 5) << qint64(1 << 20) << 60000 << qint64(0);
        // A byte every 20 s stays inside the 30 s inactivity limit.
        const RawDownload trickle{QByteArray(100, 't'),         100, 20000, false, true,
                                  RawDownload::Ending::complete};
        QTest::newRow("a byte every 20 s, past the overall limit")
            << rawDownloadReply(trickle) << noCap << 1500 << qint64(0);
        // One byte in 20 s is 0.05 bytes a second against the 1000 demanded. The overall limit of
        // an hour is too far off to be the cause.
        QTest::newRow("a byte every 20 s, below the minimum rate")
            << rawDownloadReply(trickle) << noCap << 3600000 << qint64(1000);
    }
    void downloadLimitsEndTheUpdate() {
        QFETCH(ScriptedReply, reply);
        QFETCH(qint64, maximumBytes);
        QFETCH(int, overallMs);
        QFETCH(qint64, minimumAverageRate);
        _platform->downloadLimits.maximumBytes = maximumBytes;
        _platform->downloadLimits.overall = std::chrono::milliseconds(overallMs);
        _platform->downloadLimits.minimumAverageRate = minimumAverageRate;
        // Shortened so that the rate is judged early, well before the trickle's next byte.
        _platform->downloadLimits.rateGrace = std::chrono::milliseconds(500);
        bootWithUpdateServedBy(reply);

        QVERIFY(advanceUntil(
            *_clock, [&] { return indexOf(failedStatus) >= 0; }, 10000));
        // The download had begun, so it was stopped under way and not refused before it started.
        QVERIFY(!downloadPhase().isEmpty());
        QCOMPARE(_platform->calls, QStringList());
        QVERIFY(QDir(_temp->path()).isEmpty(QDir::Files | QDir::Hidden));
        QVERIFY(advanceUntil(
            *_clock, [&] { return indexOf(vaultStatus) >= 0; }, 5000));
    }

    // The private download folder is made for this run, under the system's temporary folder,
    // and no other user may enter it; it goes when given up or when its owner ends.
    void privateDownloadFolderIsPrivate() {
        QString first;
        {
            // The inner scope ends the folder's life before the last check, which looks at what
            // its destructor leaves behind.
            PrivateFolder folder;
            first = folder.path();
            QVERIFY(!first.isEmpty());
            QCOMPARE(folder.path(), first);
            QCOMPARE(QFileInfo(first).absolutePath(),
                     QFileInfo(QDir::tempPath()).absoluteFilePath());
            // Masks out the owner's own rights: with all six bits for group and others clear, the
            // result equals the empty set.
            QCOMPARE(QFileInfo(first).permissions() &
                         (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
                     QFile::Permissions());
            PrivateFolder another;
            QVERIFY(another.path() != first);

            // Puts a file inside, so that discard has to remove a folder that is not empty.
            QVERIFY(writeFile(first + QStringLiteral("/drovik_setup.exe"), "x"));
            folder.discard();
            QVERIFY(!QFileInfo::exists(first));
            // After a discard, path makes a new folder instead of returning the old name; its path
            // is kept in first for the check after the scope.
            const QString fresh = folder.path();
            QVERIFY(!fresh.isEmpty() && fresh != first);
            first = fresh;
        }
        QVERIFY(!QFileInfo::exists(first));
    }

    void showsProgressWithADeclaredLength() {
        bootWithUpdateServedBy(
            rawDownloadReply({_signed, 8, 30, true, true, RawDownload::Ending::complete}));
        QVERIFY(advanceUntil(
            *_clock, [&] { return !_platform->calls.isEmpty(); }, 10000));

        const QList<Shown> phase = downloadPhase();
        QVERIFY(phase.size() >= 5);
        QCOMPARE(phase.first().status, "[ ЗАГРУЗКА ОБНОВЛЕНИЯ... 0% ]");
        QCOMPARE(phase.first().progress, 0.0);
        int lastPercent = 0;
        QSet<int> percents;
        for (const Shown &shown : phase) {
            QVERIFY(shown.updating);
            // The bound below allows 1e-9 because a share such as 0.57 times 100 comes out just
            // under 57 in floating point, though 57 is the right whole per cent. A rounded figure
            // still fails: 0.996 must show 99, not 100.
            const int percent = downloadStatus.match(shown.status).captured(1).toInt();
            QVERIFY2(percent >= lastPercent, qPrintable(shown.status));
            // The whole per cent of the share, cut rather than rounded.
            QVERIFY2(percent <= shown.progress * 100 + 1e-9 && shown.progress * 100 < percent + 1,
                     qPrintable(shown.status + " " + QString::number(shown.progress)));
            lastPercent = percent;
            percents << percent;
        }
        // Distinct figures, so many signals at one value, or a jump from 0 to 100, would not pass.
        QVERIFY(percents.size() >= 5);
        // All but the last byte is 99%, not a rounded 100%.
        QCOMPARE(phase.at(phase.size() - 2).status, "[ ЗАГРУЗКА ОБНОВЛЕНИЯ... 99% ]");
        QCOMPARE(phase.last().status, "[ ЗАГРУЗКА ОБНОВЛЕНИЯ... 100% ]");
        QCOMPARE(phase.last().progress, 1.0);

        // indexOf finds the first 100%, so the start text must follow it at once, with no second
        // 100% between them.
        const Shown start = _shown.at(indexOf(phase.last().status) + 1);
        QCOMPARE(start.status, startStatus);
        QCOMPARE(start.progress, 1.0);
        QVERIFY(start.updating);
    }

    void showsNoProgressWithoutADeclaredLength() {
        bootWithUpdateServedBy(
            rawDownloadReply({_signed, 8, 30, false, false, RawDownload::Ending::complete}));
        QVERIFY(advanceUntil(
            *_clock, [&] { return !_platform->calls.isEmpty(); }, 10000));

        const QList<Shown> phase = downloadPhase();
        QVERIFY(!phase.isEmpty());
        for (const Shown &shown : phase) {
            QCOMPARE(shown.status, "[ ЗАГРУЗКА ОБНОВЛЕНИЯ... 0% ]");
            QCOMPARE(shown.progress, 0.0);
            QVERIFY(shown.updating); // the bar is amber, and empty
        }
        // With no length to measure against, the bar stays empty even after the whole body has
        // arrived.
        const Shown start = _shown.at(indexOf(startStatus));
        QCOMPARE(start.progress, 0.0);
        QVERIFY(start.updating);
    }

    void startsAVerifiedInstallerAndEnds() {
        bootWithUpdateServedBy({200, _signed, "application/octet-stream", 0, {}});
        QVERIFY(advanceUntil(
            *_clock, [&] { return !_platform->calls.isEmpty(); }, 10000));
        // Read as soon as the opening is seen, before the clock moves again, so the pause can be
        // compared exactly.
        const qint64 openedBy = _clock->now().count();

        QCOMPARE(_platform->calls, QStringList({"open " + installerPath(), "exit 0"}));
        // Unlike after a failure, the installer stays in place, since the program started from it
        // needs the file after this process ends.
        QCOMPARE(readFile(installerPath()), _signed);
        // The installer starts a second after the start text.
        QCOMPARE(openedBy - _shown[indexOf(startStatus)].at, 1000);

        // The process is ending: the boot goes no further, and waits for nothing more.
        QCOMPARE(_clock->pausesWaiting(), 0);
        QCOMPARE(_shown.last().status, startStatus);
        QVERIFY(_shown.last().updating);
        QCOMPARE(indexOf(vaultStatus), -1);
    }

    // A screen that is gone before its download ends starts nothing, even a good installer, and
    // has it not even checked: the services are sure to outlive the screen, not its download.
    void aScreenGoneMidwayStartsNothing() {
        bool checked = false;
        // The only sign of a check that opens nothing: a platform call alone would not show that
        // the check had run.
        _platform->afterCheck = [&checked](const QString &) { checked = true; };
        bootWithUpdateServedBy(
            rawDownloadReply({_signed, 5, 100, false, true, RawDownload::Ending::complete}));
        // The first download status shows that the transfer is under way, so the screen is dropped
        // in the middle of it.
        QVERIFY(advanceUntil(
            *_clock, [&] { return !downloadPhase().isEmpty(); }, 5000));

        _app.reset();
        // The download ends half a second on; nothing may follow: only time tells, on a clock
        // moved at every turn.
        QVERIFY(!advanceUntil(
            *_clock, [&] { return checked || !_platform->calls.isEmpty(); }, 2000));
        // The partial download has to go as well, although the screen that asked for it no longer
        // exists.
        QVERIFY(QDir(_temp->path()).isEmpty());
    }

    void printsWholeLinesToStandardOutput() {
        // Takes away the sink set by init, which would otherwise receive the lines in place of
        // standard output.
        setDiagnosticSink({});
        QTemporaryFile capture;
        QVERIFY(capture.open());
        // Empties what the test log has buffered so far; otherwise it could be written into the
        // capture file.
        std::fflush(stdout);
        // Keeps a second descriptor for the real standard output, as dup2 closes the one it
        // replaces.
        const int standardOutput = dup(STDOUT_FILENO);
        dup2(capture.handle(), STDOUT_FILENO);
        printDiagnosticLine(QStringLiteral("[DEBUG] ЗАПРОС К СЕРВЕРУ..."));
        printDiagnosticLine(QStringLiteral("[DEBUG] ВЕРСИЯ НА СЕРВЕРЕ: 1.1.0"));
        // Read before standard output is restored: what is not flushed by now is lost to it.
        const QByteArray written = readFile(capture.fileName());
        // Restored before the comparison, so that a failure report reaches the log and not the
        // capture file. The spare descriptor is then closed.
        dup2(standardOutput, STDOUT_FILENO);
        close(standardOutput);

        QCOMPARE(QString::fromUtf8(written),
                 "[DEBUG] ЗАПРОС К СЕРВЕРУ...\n[DEBUG] ВЕРСИЯ НА СЕРВЕРЕ: 1.1.0\n");
    }
};

// Supplies main, which runs the private slots as tests. The moc output is included below because a
// Q_OBJECT class declared in a source file needs its generated code in the same unit.
QTEST_MAIN(SelfUpdateTest)
#include "tst_self_update.moc"
