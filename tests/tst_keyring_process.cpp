#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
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
            [](KeyringProcessBackend &backend) -> QCoro::Task<std::optional<QString>> {
                try {
                    co_await backend.read(key);
                } catch (const SecureStorageError &error) {
                    co_return QString::fromUtf8(error.what());
                }
                co_return std::nullopt;
            }(store));
    }

    // The error a job ends with, if any.
    template <typename Job> static std::optional<QString> errorOf(Job job) {
        return QCoro::waitFor([](Job pending) -> QCoro::Task<std::optional<QString>> {
            try {
                co_await pending();
            } catch (const SecureStorageError &error) {
                co_return QString::fromUtf8(error.what());
            }
            co_return std::nullopt;
        }(std::move(job)));
    }

    static void lockTheLoginKeyring(bool lock) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
            QStringLiteral("org.freedesktop.Secret.Service"),
            lock ? QStringLiteral("Lock") : QStringLiteral("Unlock"));
        call << QVariant::fromValue(QList<QDBusObjectPath>{
            QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/collection/login"))});
        QDBusConnection::sessionBus().call(call);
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

    // Last, as it leaves the keyring locked. A locked keyring hides its items, and its
    // removal used to "succeed" without removing: the log-out showed success and the next start
    // logged in with the old token. A job on a locked keyring now fails and names the cause.
    void lockedKeyringFailsEveryJob() {
        KeyringProcessBackend store(DROVIK_CLIENT);
        QCoro::waitFor(store.write(key, QStringLiteral("kept-while-locked")));
        lockTheLoginKeyring(true);
        const auto remove = [&store] { return store.remove(key); };
        const auto write = [&store] { return store.write(key, QStringLiteral("other")); };
        QCOMPARE(errorOf(remove), std::optional<QString>(QStringLiteral("the keyring is locked")));
        QCOMPARE(errorOfRead(store),
                 std::optional<QString>(QStringLiteral("the keyring is locked")));
        QCOMPARE(errorOf(write), std::optional<QString>(QStringLiteral("the keyring is locked")));
    }

    // Without a session bus, or without a secret service on it, the job says which.
    void missingServiceNamesItsCause_data() {
        QTest::addColumn<QString>("bus");
        QTest::addColumn<QString>("cause");
        QTest::newRow("no session bus") << "disabled:"
                                        << "no session bus";
        QTest::newRow("no secret service") << ""
                                           << "no secret service";
    }
    void missingServiceNamesItsCause() {
        QFETCH(QString, bus);
        QFETCH(QString, cause);
        QProcess job;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        QProcess busDaemon;
        QTemporaryDir folder;
        if (bus.isEmpty()) {
            // A bus of its own that knows no service to start, so none offers the secret service.
            QFile config(folder.filePath(QStringLiteral("bus.conf")));
            QVERIFY(config.open(QIODevice::WriteOnly));
            config.write("<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                         "<auth>EXTERNAL</auth>"
                         "<policy context=\"default\">"
                         "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                         "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>");
            config.close();
            busDaemon.start(QStringLiteral("dbus-daemon"),
                            {QStringLiteral("--config-file=") + config.fileName(),
                             QStringLiteral("--nofork"), QStringLiteral("--print-address")});
            QVERIFY(busDaemon.waitForReadyRead(5000));
            bus = QString::fromLatin1(busDaemon.readLine().trimmed());
        }
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus);
        job.setProcessEnvironment(environment);
        job.start(QStringLiteral(DROVIK_CLIENT),
                  {QStringLiteral("--keyring-job"), QStringLiteral("read"), key});
        QVERIFY(job.waitForFinished(15000));
        busDaemon.kill();
        busDaemon.waitForFinished();
        QCOMPARE(job.exitCode(), 4);
        QCOMPARE(QString::fromUtf8(job.readAllStandardError().trimmed()), cause);
    }
};

QTEST_GUILESS_MAIN(TestKeyringProcess)
#include "tst_keyring_process.moc"
