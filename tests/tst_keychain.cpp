/*
 * Saves, replaces, reads and deletes a token in the keychain, then starts this same test program
 * again to show that the token outlives its process. An environment variable tells the two runs
 * apart: the parent skips the reading test, and the child leaves the stored token alone.
 */
#include <QProcess>
#include <QTest>

#include "services/keychain_backend.h"
#include "services/secure_storage.h"

// Runs against the desktop's real secret service (a throw-away keyring set up by the runner).
class TestKeychain : public QObject {
    Q_OBJECT

    SecureStorage storage{std::make_unique<KeychainBackend>()};

    static bool isChild() { return qEnvironmentVariableIsSet("DROVIK_KEYCHAIN_CHILD"); }

private slots:
    void initTestCase() {
        // The child runs this too, and deleting here would remove the very token it is about to
        // read.
        if (!isChild())
            QCoro::waitFor(storage.deleteToken());
    }

    void tokenLifecycle() {
        QCOMPARE(QCoro::waitFor(storage.getToken()), std::nullopt);
        QCoro::waitFor(storage.saveToken("first-token"));
        QCoro::waitFor(storage.saveToken("second-token"));
        QCOMPARE(QCoro::waitFor(storage.getToken()), std::optional<QString>("second-token"));

        QCoro::waitFor(storage.deleteToken());
        QCOMPARE(QCoro::waitFor(storage.getToken()), std::nullopt);
        QCoro::waitFor(storage.deleteToken()); // nothing stored: still fine
    }

    // What one run saves, the next run reads: the second process only reads.
    void tokenOutlivesTheProcess() {
        QCoro::waitFor(storage.saveToken("kept-across-runs"));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DROVIK_KEYCHAIN_CHILD", "1");
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        // Qt Test takes the argument as the one test function to run, besides initTestCase.
        child.start(QCoreApplication::applicationFilePath(), {"readInChild"});
        QVERIFY(child.waitForFinished(30000));
        // Qt Test exits with the number of failed tests, so 0 means the child read the token.
        QCOMPARE(child.exitCode(), 0);
        QCoro::waitFor(storage.deleteToken());
    }

    void readInChild() {
        if (!isChild())
            QSKIP("only meaningful in the second process");
        QCOMPARE(QCoro::waitFor(storage.getToken()), std::optional<QString>("kept-across-runs"));
    }
};

QTEST_GUILESS_MAIN(TestKeychain)
#include "tst_keychain.moc"
