#include <QProcess>
#include <QTest>

#include "platform/linux/keyring_process_backend.h"
#include "services/keychain_backend.h"

using namespace std::chrono_literals;

// The secure store through jobs of the client's own binary, against the desktop's real secret
// service (a throw-away keyring set up by the runner), and through stand-in jobs that fail in
// each way a job can.
class TestKeyringProcess : public QObject {
    Q_OBJECT

    static inline const QString key = QStringLiteral("tst_keyring_process");

    // The store's error that the read ends with, if any. (QCoro::waitFor never returns from a
    // task that throws, so the error is caught inside.)
    static std::optional<QString> errorOfRead(KeyringProcessBackend &store) {
        return QCoro::waitFor(
            [](KeyringProcessBackend &store) -> QCoro::Task<std::optional<QString>> {
                try {
                    co_await store.read(key);
                } catch (const SecureStorageError &error) {
                    co_return QString::fromUtf8(error.what());
                }
                co_return std::nullopt;
            }(store));
    }

private slots:
    void valuesRoundTrip_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("token") << "eyJhbGciOiJIUzI1NiJ9.e30.sig";
        QTest::newRow("lines") << "first\nsecond\n";
        QTest::newRow("non-ascii") << "токен-ü-✓";
        QTest::newRow("long") << QString(8192, 'x');
    }

    void valuesRoundTrip() {
        QFETCH(QString, value);
        KeyringProcessBackend store(DROVIK_CLIENT);
        QCoro::waitFor(store.write(key, value));
        QCOMPARE(QCoro::waitFor(store.read(key)), std::optional<QString>(value));
        QCoro::waitFor(store.remove(key));
        QCOMPARE(QCoro::waitFor(store.read(key)), std::nullopt);
        QCoro::waitFor(store.remove(key)); // nothing stored: still fine
    }

    // The jobs use the same entry as a store in the process would, so a token kept by an earlier
    // version of the client is still found.
    void sharesTheEntryWithTheInProcessStore() {
        KeyringProcessBackend jobs(DROVIK_CLIENT);
        KeychainBackend inProcess;
        QCoro::waitFor(inProcess.write(key, "kept-in-process"));
        QCOMPARE(QCoro::waitFor(jobs.read(key)), std::optional<QString>("kept-in-process"));
        QCoro::waitFor(jobs.write(key, "kept-by-a-job"));
        QCOMPARE(QCoro::waitFor(inProcess.read(key)), std::optional<QString>("kept-by-a-job"));
        QCoro::waitFor(jobs.remove(key));
        QCOMPARE(QCoro::waitFor(inProcess.read(key)), std::nullopt);
    }

    void failedJobsThrow_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        // A shell script stands in for the job; the job's own arguments follow it unused.
        const auto script = [](const char *body) { return QStringList{"-c", body, "job"}; };
        QTest::newRow("missing program")
            << "/nonexistent/drovik" << QStringList() << "did not start";
        QTest::newRow("store refuses")
            << "/bin/sh" << script("echo 'the keyring is locked' >&2; exit 4")
            << "the keyring is locked";
        QTest::newRow("refuses silently") << "/bin/sh" << script("exit 4") << "job failed";
        QTest::newRow("usage") << "/bin/sh" << script("exit 2") << "job failed";
        QTest::newRow("killed") << "/bin/sh" << script("kill -KILL $$") << "ended abnormally";
    }

    void failedJobsThrow() {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        KeyringProcessBackend store(program, arguments);
        const std::optional<QString> error = errorOfRead(store);
        QVERIFY2(error, "the job's failure was not reported");
        QVERIFY2(error->contains(message), qPrintable(*error));
    }

    // A job that does not answer is reported at the deadline and ended with its process.
    void hungJobIsEnded() {
        const QString marker =
            QStringLiteral("sleep 29.%1").arg(QCoreApplication::applicationPid());
        KeyringProcessBackend store("/bin/sh", {"-c", "exec " + marker, "job"}, 300ms);
        const std::optional<QString> error = errorOfRead(store);
        QVERIFY2(error && error->contains("did not answer in time"),
                 qPrintable(error.value_or("")));
        QCOMPARE(QProcess::execute("pgrep", {"-f", marker}), 1); // 1: no such process
    }
};

QTEST_GUILESS_MAIN(TestKeyringProcess)
#include "tst_keyring_process.moc"
