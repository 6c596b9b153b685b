/*
 * Signs one stub installer with two publishers, then loads the unsigned, signed and altered forms
 * into memory. Any failure ends the constructor early with the reason in _failure and the byte
 * arrays still empty.
 */
#include "installer_fixtures.h"

#include <QTemporaryDir>
#include <QTest>

#include "test_files.h"

InstallerFixtures::InstallerFixtures() {
    _failure = _publisher.setupFailure() + _otherPublisher.setupFailure();
    if (!_failure.isEmpty())
        return;
    const QString stub = QFINDTESTDATA("../fixtures/stub_installer/stub_installer.exe");
    // This folder goes away with the constructor, so the signed copies are read into memory before
    // it ends.
    QTemporaryDir work;
    const QString signedCopy = work.filePath(QStringLiteral("signed.exe"));
    const QString otherCopy = work.filePath(QStringLiteral("other.exe"));
    if (stub.isEmpty() || !_publisher.sign(stub, signedCopy) ||
        !_otherPublisher.sign(stub, otherCopy)) {
        _failure = QStringLiteral("the stub installer cannot be signed");
        return;
    }
    notSigned = readFile(stub);
    signedByPublisher = readFile(signedCopy);
    signedByOtherPublisher = readFile(otherCopy);
    // 0x410 lies in the code section, which the signature's hash covers.
    changedAfterSigning = signedByPublisher;
    // XOR with 1 flips the lowest bit, so the byte is sure to differ while the file keeps its
    // length.
    changedAfterSigning[0x410] = char(changedAfterSigning[0x410] ^ 0x01);
}
