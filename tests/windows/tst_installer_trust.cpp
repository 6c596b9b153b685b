#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTest>

#include <windows.h>

#include "platform/windows/installer_trust.h"
#include "platform/windows/windows_platform.h"
#include "services/diagnostic_output.h"

// The installer check through Windows' own trust, on installers that run_trust_rows.sh signs with
// throw-away authorities before this runs (Wine cannot run openssl), whose root it has made
// trusted in the prefix beforehand. The folder it names in DROVIK_TRUST_ROWS holds the forms and
// the publisher's pin.
class TestInstallerTrust : public QObject {
    Q_OBJECT

    QDir _rows;
    QString _pin;

    QString row(const QString &name) const { return _rows.filePath(name); }

    static std::wstring native(const QString &path) {
        return QDir::toNativeSeparators(path).toStdWString();
    }
    // Whether another open for that access, sharing everything itself, gets through.
    static bool canOpen(const QString &path, DWORD access) {
        const HANDLE file = CreateFileW(native(path).c_str(), access,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        CloseHandle(file);
        return true;
    }

    // A copy of a form in the platform's private folder, where the self-update checks it.
    static QString placeIn(WindowsPlatform &platform, const QString &form, const QString &name) {
        const QString path = platform.temporaryDirectory() + QLatin1Char('/') + name;
        QFile::remove(path);
        return QFile::copy(form, path) ? path : QString();
    }

private slots:
    void initTestCase() {
        const QString folder = qEnvironmentVariable("DROVIK_TRUST_ROWS");
        QVERIFY2(!folder.isEmpty(), "DROVIK_TRUST_ROWS names no folder: run run_trust_rows.sh");
        _rows = QDir(folder);
        QFile pin(row(QStringLiteral("publisher.sha256")));
        QVERIFY(pin.open(QIODevice::ReadOnly));
        _pin = QString::fromLatin1(pin.readAll().trimmed());
        QCOMPARE(_pin.size(), 64);
    }

    // What WinVerifyTrust, the chain and the pin each say, and the verdict with and without a
    // pin: under Wine WinVerifyTrust passes every well-formed signature, so the chain and the pin
    // must refuse what it lets through.
    void verdict_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("trustCallPasses");
        QTest::addColumn<bool>("chainClean");
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<bool>("passesWithoutPin");
        QTest::newRow("signed by the publisher") << "signed.exe" << true << true << true << true;
        QTest::newRow("unsigned") << "unsigned.exe" << false << false << false << false;
        QTest::newRow("changed after signing")
            << "tampered.exe" << false << false << false << false;
        QTest::newRow("another publisher, trusted root")
            << "other.exe" << true << true << false << true;
        QTest::newRow("untrusted root") << "stranger.exe" << true << false << false << false;
        QTest::newRow("self-signed") << "selfsigned.exe" << true << false << false << false;
    }
    void verdict() {
        QFETCH(QString, form);
        QFETCH(bool, trustCallPasses);
        QFETCH(bool, chainClean);
        QFETCH(bool, pinned);
        QFETCH(bool, passesWithoutPin);
        const HeldFile file(row(form), HeldFile::Sharing::readOnly);
        QVERIFY(file.isOpen());
        const TrustVerdict verdict = checkInstallerTrust(row(form), file);
        qInfo("%s: %s", qPrintable(form), qPrintable(verdict.description(_pin)));
        QCOMPARE(verdict.winVerifyTrust == 0, trustCallPasses);
        QCOMPARE(verdict.chainErrorStatus == 0, chainClean);
        QCOMPARE(verdict.signerSha256.toHex() == _pin.toLatin1(), pinned);
        QCOMPARE(verdict.passes(QString()), passesWithoutPin);
        QCOMPARE(verdict.passes(_pin), trustCallPasses && chainClean && pinned);

        WindowsPlatform platform(_pin);
        const QString placed = placeIn(platform, row(form), QStringLiteral("check.exe"));
        QVERIFY(!placed.isEmpty());
        QStringList printed;
        setDiagnosticSink([&printed](const QString &line) { printed << line; });
        const bool passed = QCoro::waitFor(platform.verifyInstallerSignature(placed));
        setDiagnosticSink({});
        QCOMPARE(passed, trustCallPasses && chainClean && pinned);
        // The one line that says why an update was refused.
        QCOMPARE(printed, QStringList{QStringLiteral("[DEBUG] ПОДПИСЬ УСТАНОВЩИКА: ") +
                                      verdict.description(_pin)});
    }

    // From its check on, the installer cannot be written; once it has its name, it cannot be
    // replaced, renamed or deleted either; and a different file in its place is not started.
    void theCheckedInstallerStaysTheOneStarted_data() {
        QTest::addColumn<bool>("swapped");
        QTest::newRow("the checked file") << false;
        QTest::newRow("another file under its name") << true;
    }
    void theCheckedInstallerStaysTheOneStarted() {
        QFETCH(bool, swapped);
        WindowsPlatform platform(_pin);
        const QString partial = placeIn(platform, row(QStringLiteral("signed.exe")),
                                        QStringLiteral("drovik_setup.exe.part"));
        const QString installer =
            platform.temporaryDirectory() + QStringLiteral("/drovik_setup.exe");
        QVERIFY(QCoro::waitFor(platform.verifyInstallerSignature(partial)));
        if (swapped) {
            QVERIFY(QFile::copy(row(QStringLiteral("other.exe")), installer));
            QVERIFY(!platform.openWithSystemHandler(installer));
            return;
        }
        QVERIFY2(!canOpen(partial, GENERIC_WRITE), "the checked file could be written");
        // The download gives it its name after the check.
        QVERIFY(MoveFileExW(native(partial).c_str(), native(installer).c_str(), 0));
        QVERIFY(!canOpen(installer, GENERIC_WRITE));
        QVERIFY(canOpen(installer, GENERIC_READ));
        QVERIFY2(platform.openWithSystemHandler(installer), "the checked installer did not start");
    }

    // While the shell starts it, nobody may rename, replace or delete the installer.
    void theStartHoldsTheInstallerAgainstReplacement() {
        const HeldFile held(row(QStringLiteral("signed.exe")), HeldFile::Sharing::readOnly);
        QVERIFY(held.isOpen());
        QVERIFY(!canOpen(row(QStringLiteral("signed.exe")), DELETE));
        QVERIFY(!MoveFileExW(native(row(QStringLiteral("other.exe"))).c_str(),
                             native(row(QStringLiteral("signed.exe"))).c_str(),
                             MOVEFILE_REPLACE_EXISTING));
        QVERIFY(canOpen(row(QStringLiteral("signed.exe")), GENERIC_READ | GENERIC_EXECUTE));
    }
};

QTEST_GUILESS_MAIN(TestInstallerTrust)
#include "tst_installer_trust.moc"
