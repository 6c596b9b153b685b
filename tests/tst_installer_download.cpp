#include <QCoroTask>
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

const QByteArray payload = QByteArray("installer bytes ").repeated(64);

// A 302 to the location, with a short body of its own.
ScriptedReply redirectTo(const QByteArray &location) {
    ScriptedReply reply;
    reply.writeRaw = [location](QTcpSocket *socket) {
        socket->write("HTTP/1.1 302 Found\r\nLocation: " + location +
                      "\r\nContent-Length: 5\r\n\r\nmoved");
    };
    return reply;
}

} // namespace

class InstallerDownloadTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeService> _service;
    std::unique_ptr<QTemporaryDir> _folder;

    QString target() const { return _folder->filePath(QStringLiteral("drovik_setup.exe")); }
    QUrl served(const QString &path) const { return QUrl(_service->baseUrl() + path); }

    DownloadOutcome download(const QUrl &url, std::chrono::milliseconds inactivity = 30s,
                             QList<QPair<qint64, qint64>> *reports = nullptr) {
        return QCoro::waitFor(downloadToFile(
            url, target(),
            [reports](qint64 received, qint64 total) {
                if (reports)
                    *reports << qMakePair(received, total);
            },
            inactivity));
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
        RawDownload raw{payload, 4, 20, false, declareLength, RawDownload::Ending::complete};
        _service->script(QStringLiteral("/setup.exe"), rawDownloadReply(raw));

        QList<QPair<qint64, qint64>> reports;
        const DownloadOutcome outcome =
            download(served(QStringLiteral("/setup.exe")), 30s, &reports);

        QVERIFY2(outcome.completed, qPrintable(outcome.failure));
        QCOMPARE(readFile(target()), payload);
        QVERIFY2(reports.size() >= 2, qPrintable(QString::number(reports.size())));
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
        QVERIFY(!QFileInfo(target()).isSymLink());
        QCOMPARE(readFile(target()), payload);
        QCOMPARE(readFile(victim), QByteArray("keep me"));
    }

    void followsRedirects() {
        _service->script(QStringLiteral("/latest"), redirectTo("/releases/latest"));
        _service->script(QStringLiteral("/releases/latest"),
                         redirectTo(_service->baseUrl().toUtf8() + "/files/setup.exe"));
        _service->script(QStringLiteral("/files/setup.exe"),
                         {200, payload, "application/octet-stream", 0, {}});

        QList<QPair<qint64, qint64>> reports;
        const DownloadOutcome outcome = download(served(QStringLiteral("/latest")), 30s, &reports);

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
        QTest::newRow("redirect to plain http on a remote host")
            << "/latest" << redirectTo("http://update.example.com/setup.exe") << true;
        QTest::newRow("endless redirects") << "/latest" << redirectTo("/latest") << true;
    }
    void failuresLeaveThePathAlone() {
        QFETCH(QString, url);
        QFETCH(ScriptedReply, reply);
        QFETCH(bool, reachesService);
        QVERIFY(writeFile(target(), "earlier"));
        const QString path = url.startsWith(QLatin1Char('/')) ? url : QString();
        if (!path.isEmpty())
            _service->script(path, reply);

        const DownloadOutcome outcome = download(path.isEmpty() ? QUrl(url) : served(path));

        QVERIFY(!outcome.completed);
        QVERIFY(!outcome.failure.isEmpty());
        QCOMPARE(readFile(target()), QByteArray("earlier"));
        QCOMPARE(QDir(_folder->path()).entryList(QDir::Files), QStringList{"drovik_setup.exe"});
        QCOMPARE(_service->requests().isEmpty(), !reachesService);
    }

    void failsWhenTheFolderCannotBeWritten() {
        _service->script(QStringLiteral("/setup.exe"),
                         {200, payload, "application/octet-stream", 0, {}});
        const QString notAFolder = _folder->filePath(QStringLiteral("file"));
        QVERIFY(writeFile(notAFolder, "x"));

        const DownloadOutcome outcome =
            QCoro::waitFor(downloadToFile(served(QStringLiteral("/setup.exe")),
                                          notAFolder + QStringLiteral("/drovik_setup.exe"), {}));

        QVERIFY(!outcome.completed);
        QVERIFY(!outcome.failure.isEmpty());
    }

    // The limit is on silence, not on the whole transfer: a slow but steady download completes.
    void limitsSilenceNotDuration() {
        _service->script(
            QStringLiteral("/steady.exe"),
            rawDownloadReply({payload, 10, 100, false, true, RawDownload::Ending::complete}));
        _service->script(
            QStringLiteral("/stalled.exe"),
            rawDownloadReply({payload, 2, 20, false, true, RawDownload::Ending::stall}));

        const DownloadOutcome steady = download(served(QStringLiteral("/steady.exe")), 400ms);
        QVERIFY2(steady.completed, qPrintable(steady.failure));

        QElapsedTimer clock;
        clock.start();
        const DownloadOutcome stalled = download(served(QStringLiteral("/stalled.exe")), 400ms);
        QVERIFY(!stalled.completed);
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    }
};

QTEST_GUILESS_MAIN(InstallerDownloadTest)
#include "tst_installer_download.moc"
