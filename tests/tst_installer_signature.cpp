/*
 * Runs verifyAuthenticode against real and damaged executables and compares its yes or no answer.
 * The setup step writes a signed file and its altered variants into a temporary folder, and the
 * later tests pick them by name, so it has to succeed first. The verdict and trust tests use the
 * default checker, while others put a shell script in its place to see the arguments it gets, how
 * its exit is judged and whether the time limit holds.
 */
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include "installer_fixtures.h"
#include "osslsigncode_check.h"
#include "test_files.h"

using namespace std::chrono_literals;

class InstallerSignatureTest : public QObject {
    Q_OBJECT

    InstallerFixtures _installers;
    // Members are initialised in declaration order, so both references must stay below
    // _installers, whose methods supply them.
    const ThrowawaySigner &_signer = _installers.publisher();
    const ThrowawaySigner &_foreign = _installers.otherPublisher();
    QTemporaryDir _files;

    QString file(const QString &name) const { return _files.filePath(name); }

    // A stand-in osslsigncode, a shell script, in a folder of its own; with no script there is
    // none at all.
    static void writeStandIn(const QTemporaryDir &tools, const QByteArray &script) {
        if (!script.isEmpty())
            writeFile(tools.filePath(QStringLiteral("osslsigncode")), "#!/bin/sh\n" + script, true);
    }

    // Runs the check with a stand-in as the checker.
    bool verifyWithStandIn(const QByteArray &script, const QString &target,
                           const SignatureTrust &trust, std::chrono::milliseconds limit = 30s) {
        // The folder and its script are deleted when this function returns; waitFor blocks until
        // the check has ended, so the script outlives its use.
        QTemporaryDir tools;
        writeStandIn(tools, script);
        return QCoro::waitFor(verifyAuthenticode(target, trust, limit,
                                                 tools.filePath(QStringLiteral("osslsigncode"))));
    }

private slots:
    void initTestCase() {
        QVERIFY2(_installers.failure().isEmpty(), qPrintable(_installers.failure()));
        const QByteArray good = _installers.signedByPublisher;
        QVERIFY(writeFile(file(QStringLiteral("signed.exe")), good));
        QVERIFY(writeFile(file(QStringLiteral("unsigned.exe")), _installers.notSigned));
        QVERIFY(writeFile(file(QStringLiteral("foreign.exe")), _installers.signedByOtherPublisher));
        QVERIFY(writeFile(file(QStringLiteral("tampered.exe")), _installers.changedAfterSigning));
        QVERIFY(writeFile(file(QStringLiteral("appended.exe")), good + "extra"));
        // Signing puts the signature at the end of the executable, so losing the last 100 bytes
        // damages the signature itself.
        QVERIFY(writeFile(file(QStringLiteral("truncated.exe")), good.left(good.size() - 100)));
        // The text starts with MZ, the mark of a DOS or Windows program, so looking at the first
        // two bytes is not enough to refuse it.
        QVERIFY(writeFile(file(QStringLiteral("text.exe")), "MZ but not really a program\n"));
    }

    void verdict_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("verified");
        QTest::newRow("signed by the trusted authority") << "signed.exe" << true;
        QTest::newRow("unsigned") << "unsigned.exe" << false;
        QTest::newRow("signed by another authority") << "foreign.exe" << false;
        QTest::newRow("a byte changed after signing") << "tampered.exe" << false;
        QTest::newRow("bytes appended after signing") << "appended.exe" << false;
        QTest::newRow("cut short") << "truncated.exe" << false;
        QTest::newRow("not an executable") << "text.exe" << false;
        // The setup never writes this name, so the row covers a path that leads to no file.
        QTest::newRow("no such file") << "missing.exe" << false;
    }
    void verdict() {
        QFETCH(QString, name);
        QFETCH(bool, verified);
        QCOMPARE(QCoro::waitFor(verifyAuthenticode(file(name), _signer.trust())), verified);
    }

    void trust_data() {
        QTest::addColumn<QString>("caBundle");
        QTest::addColumn<QString>("signerSha256");
        QTest::addColumn<bool>("verified");
        QTest::newRow("the signer pinned") << _signer.caBundle() << _signer.signerSha256() << true;
        // The authority is the right one here, so only the pinned hash can turn the answer to
        // false.
        QTest::newRow("another signer pinned")
            << _signer.caBundle() << _foreign.signerSha256() << false;
        QTest::newRow("another authority") << _foreign.caBundle() << QString() << false;
        QTest::newRow("no authority file")
            << file(QStringLiteral("none.pem")) << QString() << false;
    }
    void trust() {
        QFETCH(QString, caBundle);
        QFETCH(QString, signerSha256);
        QFETCH(bool, verified);
        const bool result = QCoro::waitFor(verifyAuthenticode(
            file(QStringLiteral("signed.exe")), SignatureTrust{caBundle, signerSha256}));
        QCOMPARE(result, verified);
    }

    // Every path and setting reaches the checker as one argument of its own, never through a
    // shell that could read them as commands.
    void passesAnArgumentList() {
        // In a shell the space would split the name, the semicolon would end the command and the
        // $(...) part would create a file called pwned in the working directory, which the last
        // check looks for.
        const QString odd = file(QStringLiteral("a b;$(touch pwned)'.exe"));
        QVERIFY(QFile::copy(file(QStringLiteral("signed.exe")), odd));
        const QString record = file(QStringLiteral("arguments.txt"));
        // Each argument is printed on a line of its own, so one that had been split would show as
        // two. The loop ends with status 0 when its last printf succeeds, which the check takes as
        // verified.
        const QByteArray recorder = "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                                    QFile::encodeName(record) + "'\n";
        QVERIFY(verifyWithStandIn(recorder, odd,
                                  SignatureTrust{_signer.caBundle(), QStringLiteral("ab12")}));
        // Order counts, because the joined text is compared whole. The pin ab12 arrives with its
        // algorithm in front, as sha256:ab12.
        const QStringList expected{QStringLiteral("verify"),
                                   QStringLiteral("-CAfile"),
                                   _signer.caBundle(),
                                   QStringLiteral("-require-leaf-hash"),
                                   QStringLiteral("sha256:ab12"),
                                   QStringLiteral("-in"),
                                   odd};
        QCOMPARE(QString::fromUtf8(readFile(record)), expected.join(QLatin1Char('\n')) + "\n");
        QVERIFY(!QFile::exists(QStringLiteral("pwned")));
    }

    void failsClosed_data() {
        QTest::addColumn<QByteArray>("script");
        QTest::newRow("another verdict") << QByteArray("exit 1\n");
        // $$ is the script's own process number, so the checker dies from a signal and leaves no
        // ordinary exit code.
        QTest::newRow("the checker crashes") << QByteArray("kill -SEGV $$\n");
        QTest::newRow("no checker installed") << QByteArray();
    }
    void failsClosed() {
        QFETCH(QByteArray, script);
        QVERIFY(!verifyWithStandIn(script, file(QStringLiteral("signed.exe")), _signer.trust()));
    }

    // The checker is the one fixed at build time: whatever answers to its name on the search path
    // is never asked, and a checker named without a path is refused.
    void ignoresTheSearchPath_data() {
        QTest::addColumn<bool>("byName");
        QTest::newRow("the built-in checker") << false;
        QTest::newRow("a checker named without a path") << true;
    }
    void ignoresTheSearchPath() {
        QFETCH(bool, byName);
        QVERIFY(QFileInfo(builtInSignatureChecker()).isAbsolute());
        // Without a working built-in checker the first row would get its false from a failed start
        // and prove nothing about the search path.
        QVERIFY(QFileInfo(builtInSignatureChecker()).isExecutable());
        QTemporaryDir tools;
        writeStandIn(tools, "exit 0\n");
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(tools.path()) + ':' + path);
        const QString checker = byName ? QStringLiteral("osslsigncode") : builtInSignatureChecker();
        const bool verified = QCoro::waitFor(verifyAuthenticode(
            file(QStringLiteral("unsigned.exe")), _signer.trust(), 30s, checker));
        // Restored before the check below, since a failing QVERIFY returns at once and would leave
        // later tests with the changed path.
        qputenv("PATH", path);
        QVERIFY(!verified);
    }

    void givesUpAtTheLimit() {
        QElapsedTimer clock;
        clock.start();
        // exec turns the shell into the sleep itself, so the process the check started is the one
        // that hangs, with no child behind it.
        QVERIFY(!verifyWithStandIn("exec /bin/sleep 20\n", file(QStringLiteral("signed.exe")),
                                   _signer.trust(), 300ms));
        // 5000 ms leaves a slow machine ample room above the 300 ms limit, yet stays far below the
        // 20 s that waiting for the sleep would take.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    }
};

QTEST_GUILESS_MAIN(InstallerSignatureTest)
#include "tst_installer_signature.moc"
