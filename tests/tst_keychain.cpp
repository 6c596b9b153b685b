/*
 * Saves, replaces, reads and deletes the token through SecureStorage on a KeychainBackend, and
 * checks that it outlives the process that saved it. For that the program starts itself again with
 * an environment variable set, and isChild() tells the two runs apart. Both runs use the same
 * stored token, so the parent clears it at the start, while the child must leave it alone to have
 * something to read.
 */
#include <QProcess>
#include <QTest>

#include "services/keychain_backend.h"
#include "services/secure_storage.h"

// Runs against the desktop's real secret service (a throw-away keyring set up by the runner).
class TestKeychain : public QObject {
    Q_OBJECT

    static bool isChild() { return qEnvironmentVariableIsSet("DROVIK_KEYCHAIN_CHILD"); }

private slots:
    void initTestCase() {
        SecureStorage::setBackend(std::make_unique<KeychainBackend>());
        if (!isChild())
            QCoro::waitFor(SecureStorage::deleteToken());
    }

    void tokenLifecycle() {
        QCOMPARE(QCoro::waitFor(SecureStorage::getToken()), std::nullopt);
        QCoro::waitFor(SecureStorage::saveToken("first-token"));
        QCoro::waitFor(SecureStorage::saveToken("second-token"));
        QCOMPARE(QCoro::waitFor(SecureStorage::getToken()), std::optional<QString>("second-token"));

        QCoro::waitFor(SecureStorage::deleteToken());
        QCOMPARE(QCoro::waitFor(SecureStorage::getToken()), std::nullopt);
        QCoro::waitFor(SecureStorage::deleteToken()); // nothing stored: still fine
    }

    // What one run saves, the next run reads: the second process only reads.
    void tokenOutlivesTheProcess() {
        QCoro::waitFor(SecureStorage::saveToken("kept-across-runs"));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DROVIK_KEYCHAIN_CHILD", "1");
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        // The argument limits the child to that one slot, with initTestCase() still run before it.
        // QTest's exit code counts the failures, so 0 means the child read the token.
        child.start(QCoreApplication::applicationFilePath(), {"readInChild"});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 0);
        QCoro::waitFor(SecureStorage::deleteToken());
    }

    void readInChild() {
        if (!isChild())
            QSKIP("only meaningful in the second process");
        QCOMPARE(QCoro::waitFor(SecureStorage::getToken()),
                 std::optional<QString>("kept-across-runs"));
    }
};

QTEST_GUILESS_MAIN(TestKeychain)
#include "tst_keychain.moc"
