/*
 * Runs downloadToFile against a local fake HTTP service and checks the outcome, the progress
 * reports and what is left on disk. A test scripts a reply for a path, calls download(), which
 * blocks until the coroutine has finished, and then inspects the target file and its folder.
 * Replies have to be scripted before that call, since nothing else in the test runs until it
 * returns. The service and the temporary folder are the state the helpers share, and init() renews
 * both before each test function and each data row, so leftovers of one case can't reach the next.
 */
#include <QCoroTask>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include "fake_service.h"
#include "raw_download.h"
#include "services/installer_download.h"
#include "test_files.h"

using namespace std::chrono_literals;

namespace {

// 16 bytes repeated 64 times: 1024 bytes, enough to be sent in several pieces and compared whole.
const QByteArray payload = QByteArray("installer bytes ").repeated(64);

// A 302 to the location, with a short body of its own.
ScriptedReply redirectTo(const QByteArray &location) {
    // The location is captured by value because the reply is written later, when the request
    // arrives and the argument is gone. The declared length of 5 matches "moved"; followsRedirects
    // relies on it differing from the 1024 bytes of the payload.
    ScriptedReply reply;
    reply.writeRaw = [location](QTcpSocket *socket) {
        socket->write("HTTP/1.1 302 Found\r\nLocation: " + location +
                      "\r\nContent-Length: 5\r\n\r\nmoved");
    };
    return reply;
}

// A coroutine that finishes at once with the given answer. It lets a check be an ordinary lambda
// that does its work when called and then returns a task.
QCoro::Task<bool> verdict(bool accepted) {
    co_return accepted;
}

// Sets the limits that the rows vary and fixes the rest: 2 s of silence and a grace of 500 ms for
// the rate. Callers pass 0 as the minimum rate when another limit is under test.
DownloadLimits shortLimits(qint64 maximumBytes, std::chrono::milliseconds overall,
                           qint64 minimumAverageRate) {
    DownloadLimits limits;
    limits.maximumBytes = maximumBytes;
    limits.inactivity = 2s;
    limits.overall = overall;
    limits.minimumAverageRate = minimumAverageRate;
    limits.rateGrace = 500ms;
    return limits;
}

} // namespace

// Needed for DownloadLimits to be a column of a test data table, in addColumn and QFETCH. The
// macro has to stand outside any namespace and before those uses.
Q_DECLARE_METATYPE(DownloadLimits)

class InstallerDownloadTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeService> _service;
    // QTemporaryDir deletes its folder when destroyed, so replacing the pointer in init() also
    // clears the files of the previous case.
    std::unique_ptr<QTemporaryDir> _folder;

    // The tests that list the folder compare against this file name literally, so a change here
    // has to be made there too.
    QString target() const { return _folder->filePath(QStringLiteral("drovik_setup.exe")); }
    // The path is appended as it is, so it has to start with a slash, just like the path given to
    // script().
    QUrl served(const QString &path) const { return QUrl(_service->baseUrl() + path); }

    // waitFor runs an event loop until the task is done, which makes the call synchronous. The
    // default arguments and the caller's report list therefore stay alive for the whole download.
    // A null `reports` drops the progress.
    DownloadOutcome download(const QUrl &url, const DownloadLimits &limits = {},
                             QList<QPair<qint64, qint64>> *reports = nullptr,
                             const DownloadCheck &check = {}) {
        return QCoro::waitFor(downloadToFile(
            url, QUrl(_service->baseUrl()), target(),
            [reports](qint64 received, qint64 total) {
                if (reports)
                    *reports << qMakePair(received, total);
            },
            limits, check));
    }
    // Changes the silence limit and leaves the others at the defaults of DownloadLimits.
    static DownloadLimits withInactivity(std::chrono::milliseconds inactivity) {
        DownloadLimits limits;
        limits.inactivity = inactivity;
        return limits;
    }

private slots:
    void init() {
        _service = std::make_unique<FakeService>();
        _folder = std::make_unique<QTemporaryDir>();
    }

    void storesTheBodyAndReportsProgress_data() {
        QTest::addColumn<bool>("declareLength");
        QTest::newRow("with Content-Length") << true;
        QTest::newRow("without Content-Length") << false;
    }
    void storesTheBodyAndReportsProgress() {
        QFETCH(bool, declareLength);
        // The body goes out in 4 pieces, 20 ms apart, so that progress has something to report
        // between start and end.
        RawDownload raw{payload, 4, 20, false, declareLength, RawDownload::Ending::complete};
        _service->script(QStringLiteral("/setup.exe"), rawDownloadReply(raw));

        QList<QPair<qint64, qint64>> reports;
        const DownloadOutcome outcome =
            download(served(QStringLiteral("/setup.exe")), {}, &reports);

        QVERIFY2(outcome.completed, qPrintable(outcome.failure));
        QCOMPARE(readFile(target()), payload);
        QCOMPARE(outcome.sha256, QCryptographicHash::hash(payload, QCryptographicHash::Sha256));
        // The digest in the outcome is compared with the bytes sent and again with the file read
        // back, so a hash of anything but the stored content fails.
        QCOMPARE(fileSha256(target()), outcome.sha256);
        // Two reports are asked for rather than four, because TCP may join pieces that were
        // written separately.
        QVERIFY2(reports.size() >= 2, qPrintable(QString::number(reports.size())));
        // Without a Content-Length the total is unknown and is reported as -1, from the first
        // report to the last.
        const qint64 total = declareLength ? payload.size() : -1;
        for (const auto &[received, reportedTotal] : reports)
            QCOMPARE(reportedTotal, total);
        QCOMPARE(reports.last().first, qint64(payload.size()));
        QCOMPARE(QDir(_folder->path()).entryList(QDir::Files), QStringList{"drovik_setup.exe"});
    }

    // A link planted at the path is replaced by the download; the file it pointed at is untouched.
    void replacesALinkInsteadOfWritingThroughIt() {
        const QString victim = _folder->filePath(QStringLiteral("victim.txt"));
        QVERIFY(writeFile(victim, "keep me"));
        QVERIFY(QFile::link(victim, target()));
        _service->script(QStringLiteral("/setup.exe"),
                         {200, payload, "application/octet-stream", 0, {}});

        const DownloadOutcome outcome = download(served(QStringLiteral("/setup.exe")));

        QVERIFY2(outcome.completed, qPrintable(outcome.failure));
        // Checked besides the content: reading through a link would also return the payload if the
        // download had written into the victim.
        QVERIFY(!QFileInfo(target()).isSymLink());
        QCOMPARE(readFile(target()), payload);
        QCOMPARE(readFile(victim), QByteArray("keep me"));
    }

    void followsRedirects() {
        // The first hop names a path that has to be resolved against the request's URL, the second
        // an absolute URL, so both forms of Location are covered.
        _service->script(QStringLiteral("/latest"), redirectTo("/releases/latest"));
        _service->script(QStringLiteral("/releases/latest"),
                         redirectTo(_service->baseUrl().toUtf8() + "/files/setup.exe"));
        _service->script(QStringLiteral("/files/setup.exe"),
                         {200, payload, "application/octet-stream", 0, {}});

        QList<QPair<qint64, qint64>> reports;
        const DownloadOutcome outcome = download(served(QStringLiteral("/latest")), {}, &reports);

        QVERIFY2(outcome.completed, qPrintable(outcome.failure));
        QCOMPARE(readFile(target()), payload);
        // Neither the redirects' bodies nor their declared lengths show in the progress.
        for (const auto &[received, total] : reports)
            QCOMPARE(total, qint64(payload.size()));
    }

    // Whatever fails leaves the earlier file at the path as it was, and nothing half written.
    void failuresLeaveThePathAlone_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<bool>("reachesService");
        // Stands in for the reply in rows whose URL is absolute; it is never scripted.
        const ScriptedReply none{};
        QTest::newRow("404") << "/setup.exe" << ScriptedReply{404, "missing", "text/plain", 0, {}}
                             << true;
        QTest::newRow("500") << "/setup.exe" << ScriptedReply{500, "{}", "application/json", 0, {}}
                             << true;
        QTest::newRow("connection cut midway")
            << "/setup.exe"
            << rawDownloadReply({payload, 4, 20, false, true, RawDownload::Ending::cut}) << true;
        QTest::newRow("body shorter than declared, then closed")
            << "/setup.exe"
            << rawDownloadReply({payload, 1, 20, false, true, RawDownload::Ending::cut}) << true;
        QTest::newRow("plain http to a remote host")
            << "http://update.example.com/setup.exe" << none << false;
        QTest::newRow("not http at all") << "file:///etc/passwd" << none << false;
        // The first request does reach the service and the refusal comes at the second hop, hence
        // true in the last column. The same address requested directly, above, gives false.
        QTest::newRow("redirect to plain http on a remote host")
            << "/latest" << redirectTo("http://update.example.com/setup.exe") << true;
        // The path redirects to itself, so the download ends only if the number of hops is
        // limited.
        QTest::newRow("endless redirects") << "/latest" << redirectTo("/latest") << true;
    }
    void failuresLeaveThePathAlone() {
        QFETCH(QString, url);
        QFETCH(ScriptedReply, reply);
        QFETCH(bool, reachesService);
        // An existing file makes truncation, deletion and replacement all visible as a changed
        // content.
        QVERIFY(writeFile(target(), "earlier"));
        const QString path = url.startsWith(QLatin1Char('/')) ? url : QString();
        if (!path.isEmpty())
            _service->script(path, reply);

        const DownloadOutcome outcome = download(path.isEmpty() ? QUrl(url) : served(path));

        QVERIFY(!outcome.completed);
        QVERIFY(!outcome.failure.isEmpty());
        QCOMPARE(readFile(target()), QByteArray("earlier"));
        QCOMPARE(QDir(_folder->path()).entryList(QDir::Files), QStringList{"drovik_setup.exe"});
        // Rows with false must be refused before any request reaches the service.
        QCOMPARE(_service->requests().isEmpty(), !reachesService);
    }

    void failsWhenTheFolderCannotBeWritten() {
        _service->script(QStringLiteral("/setup.exe"),
                         {200, payload, "application/octet-stream", 0, {}});
        // A plain file stands where the folder should be. Creating a file beneath it fails
        // whatever rights the process has, whereas a read-only folder would not stop root.
        // download() can't be used here because it fixes the path to target().
        const QString notAFolder = _folder->filePath(QStringLiteral("file"));
        QVERIFY(writeFile(notAFolder, "x"));

        const DownloadOutcome outcome = QCoro::waitFor(
            downloadToFile(served(QStringLiteral("/setup.exe")), QUrl(_service->baseUrl()),
                           notAFolder + QStringLiteral("/drovik_setup.exe"), {}));

        QVERIFY(!outcome.completed);
        QVERIFY(!outcome.failure.isEmpty());
    }

    // The check sees the complete body, read-only, under a name of its own beside the path, while
    // the path still holds what it held; only an accepted body takes the path.
    void checksTheBodyBeforeItTakesThePath_data() {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accepted") << true;
        QTest::newRow("refused") << false;
    }
    void checksTheBodyBeforeItTakesThePath() {
        QFETCH(bool, accepted);
        QVERIFY(writeFile(target(), "earlier"));
        _service->script(QStringLiteral("/setup.exe"),
                         {200, payload, "application/octet-stream", 0, {}});
        QStringList checked;
        QFile::Permissions permissions;
        QByteArray checkedBytes;
        QByteArray targetBytes;
        // Everything about the file is recorded during the call, because by the time download()
        // returns the body has either taken the path or been removed. The lambda captures locals
        // by reference, which holds since they outlive the wait.
        const DownloadCheck check = [&](QString file) {
            checked << file;
            permissions = QFileInfo(file).permissions();
            checkedBytes = readFile(file);
            targetBytes = readFile(target());
            return verdict(accepted);
        };

        const DownloadOutcome outcome =
            download(served(QStringLiteral("/setup.exe")), {}, {}, check);

        // The check runs exactly once; stopping here otherwise also keeps first() below from being
        // called on an empty list.
        QCOMPARE(checked.size(), 1);
        const QFileInfo checkedFile(checked.first());
        // Only the path is looked at, so it doesn't matter that the checked file no longer exists
        // under that name. The same folder means the same file system, where a rename can replace
        // a file without copying it.
        QCOMPARE(checkedFile.absolutePath(), QFileInfo(target()).absolutePath());
        QVERIFY(checkedFile.fileName() != QStringLiteral("drovik_setup.exe"));
        // Masks out the read and execute bits, whose values don't matter here: no write bit may be
        // set for owner, group or others.
        QCOMPARE(permissions & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
        QCOMPARE(checkedBytes, payload);
        QCOMPARE(targetBytes, QByteArray("earlier"));
        QCOMPARE(outcome.completed, accepted);
        // A refusal by the check has to come with a failure text, like any other failed download.
        QCOMPARE(outcome.failure.isEmpty(), accepted);
        QCOMPARE(readFile(target()), accepted ? payload : QByteArray("earlier"));
        // Hidden files are listed too, so a leftover with a name starting with a dot would be
        // noticed.
        QCOMPARE(QDir(_folder->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"drovik_setup.exe"});
    }

    // The cap is inclusive: 1024 bytes are declared and sent with a maximum of 1024. A comparison
    // that refused equality, for the declared length or for the received count, would fail here.
    void acceptsABodyAtTheCap() {
        _service->script(
            QStringLiteral("/setup.exe"),
            rawDownloadReply({payload, 4, 20, false, true, RawDownload::Ending::complete}));
        const DownloadOutcome outcome =
            download(served(QStringLiteral("/setup.exe")), shortLimits(payload.size(), 30s, 0));
        QVERIFY2(outcome.completed, qPrintable(outcome.failure));
        QCOMPARE(readFile(target()), payload);
    }

    // A reply that declares too much is refused before a byte is stored; one that sends too much
    // or too slowly ends at the limit. Nothing of it is left.
    void endsAtTheLimits_data() {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<DownloadLimits>("limits");
        QTest::addColumn<qint64>("storedAtMost");
        // 16 bytes times 256 is 4096, and the cap in the first row is half of that, 2048. The
        // declared length alone rules the reply out, so not one byte may be reported.
        const QByteArray large = QByteArray("0123456789abcdef").repeated(256);
        QTest::newRow("declared length over the cap")
            << rawDownloadReply({large, 4, 20, false, true, RawDownload::Ending::complete})
            << shortLimits(large.size() / 2, 30s, 0) << qint64(0);
        // No end of the body can stop this one, and the 60 s overall limit lies far beyond the 10
        // s the test allows, so the cap of 1 MiB has to.
        QTest::newRow("endless body") << endlessDownloadReply(64 * 1024, 5)
                                      << shortLimits(1024 * 1024, 60s, 0) << qint64(1024 * 1024);
        // A byte every 100 ms never falls silent: 1000 of them would take 100 s.
        const RawDownload trickle{QByteArray(1000, 't'),        1000, 100, false, true,
                                  RawDownload::Ending::complete};
        // The cap of 1 MiB is out of reach, the rate is not limited and the gaps of 100 ms stay
        // under the 2 s of silence, which leaves the overall limit: it strikes after roughly 15
        // bytes.
        QTest::newRow("trickle past the overall limit")
            << rawDownloadReply(trickle) << shortLimits(1 << 20, 1500ms, 0) << qint64(1000);
        // With an hour overall, what remains is the rate: about 10 bytes a second against a
        // minimum of 1000, once the grace of 500 ms has passed.
        QTest::newRow("trickle below the minimum rate")
            << rawDownloadReply(trickle) << shortLimits(1 << 20, 1h, 1000) << qint64(1000);
    }
    void endsAtTheLimits() {
        QFETCH(ScriptedReply, reply);
        QFETCH(DownloadLimits, limits);
        QFETCH(qint64, storedAtMost);
        _service->script(QStringLiteral("/setup.exe"), reply);

        QElapsedTimer clock;
        clock.start();
        QList<QPair<qint64, qint64>> reports;
        const DownloadOutcome outcome =
            download(served(QStringLiteral("/setup.exe")), limits, &reports);

        QVERIFY(!outcome.completed);
        QVERIFY(!outcome.failure.isEmpty());
        // Well under the 30 s and 60 s overall limits and the 100 s of the full trickle, with room
        // for a slow machine.
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        // The file is gone after a failure, so the last progress report tells how much had
        // arrived. No report at all counts as 0.
        const qint64 stored = reports.isEmpty() ? 0 : reports.last().first;
        QVERIFY2(stored <= storedAtMost, qPrintable(QString::number(stored)));
        // Unlike in the tests above, no earlier file was put at the path, so the folder has to be
        // completely empty.
        QVERIFY(QDir(_folder->path()).isEmpty(QDir::Files | QDir::Hidden));
    }

    // A slow but steady download completes within the inactivity limit; a silent one does not.
    void limitsSilence() {
        // Ten pieces 100 ms apart take about 1 s, more than twice the limit of 400 ms. The
        // download completes only if the limit is measured from the latest data and not from the
        // start.
        _service->script(
            QStringLiteral("/steady.exe"),
            rawDownloadReply({payload, 10, 100, false, true, RawDownload::Ending::complete}));
        _service->script(
            QStringLiteral("/stalled.exe"),
            rawDownloadReply({payload, 2, 20, false, true, RawDownload::Ending::stall}));

        const DownloadOutcome steady =
            download(served(QStringLiteral("/steady.exe")), withInactivity(400ms));
        QVERIFY2(steady.completed, qPrintable(steady.failure));

        QElapsedTimer clock;
        clock.start();
        const DownloadOutcome stalled =
            download(served(QStringLiteral("/stalled.exe")), withInactivity(400ms));
        QVERIFY(!stalled.completed);
        // The silence begins after about 20 ms and should end the download some 400 ms later; 3 s
        // leaves slack for a loaded machine.
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    }
};

// Creates a QCoreApplication without a GUI, which is enough for the event loop that the sockets
// and waitFor need, so the test runs without a display.
QTEST_GUILESS_MAIN(InstallerDownloadTest)
#include "tst_installer_download.moc"
