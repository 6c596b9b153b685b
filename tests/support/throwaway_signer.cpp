/*
 * Creates a short-lived certificate authority and a code-signing certificate under it with the
 * openssl tool, then signs files with osslsigncode. The constructor leaves keys and certificates
 * in _dir, where sign() picks them up, so signing depends on a constructor that ran without
 * failure. Both go through runQuietly(), which reports success only for a clean exit with code 0.
 */
#include "throwaway_signer.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>

namespace {

bool runQuietly(const QString &program, const QStringList &arguments, QString *failure) {
    QProcess process;
    // Merging the channels puts the tool's error output into readAll(), and so into the failure
    // text.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // A tool that does not start, crashes, returns another code or runs past 60 seconds counts as
    // failed.
    if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
        process.exitCode() == 0)
        return true;
    if (failure)
        *failure = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) +
                   QStringLiteral(": ") + QString::fromLocal8Bit(process.readAll()) +
                   process.errorString();
    return false;
}

} // namespace

ThrowawaySigner::ThrowawaySigner(const QString &name) {
    const QString openssl = QStringLiteral("openssl");
    const auto path = [this](const char *file) { return _dir.filePath(QLatin1String(file)); };
    {
        // The inner block closes the file, which flushes it to disk before openssl reads it.
        QFile extensions(path("signer.ext"));
        if (!extensions.open(QIODevice::WriteOnly) ||
            extensions.write("basicConstraints=CA:FALSE\n"
                             "keyUsage=critical,digitalSignature\n"
                             "extendedKeyUsage=codeSigning\n") < 0) {
            _failure = extensions.errorString();
            return;
        }
    }
    // The order matters: the authority's key and certificate, then the signer's key and request,
    // then the certificate issued from that request. The chain stops at the first failure, so
    // _failure describes that step.
    const bool made =
        run(openssl, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                      "/CN=" + name + " CA", "-addext", "basicConstraints=critical,CA:TRUE",
                      "-addext", "keyUsage=critical,keyCertSign,cRLSign", "-keyout", path("ca.key"),
                      "-out", path("ca.pem")}) &&
        run(openssl, {"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=" + name + " Signer",
                      "-keyout", path("signer.key"), "-out", path("signer.csr")}) &&
        run(openssl, {"x509", "-req", "-in", path("signer.csr"), "-CA", path("ca.pem"), "-CAkey",
                      path("ca.key"), "-CAcreateserial", "-days", "2", "-extfile",
                      path("signer.ext"), "-out", path("signer.pem")});
    if (!made)
        return;
    const QList<QSslCertificate> signer = QSslCertificate::fromPath(path("signer.pem"));
    if (signer.size() != 1) {
        _failure = QStringLiteral("the signer certificate cannot be read");
        return;
    }
    // The fingerprint is kept as lowercase hex without separators, 64 characters long.
    _signerSha256 = QString::fromLatin1(signer.first().digest(QCryptographicHash::Sha256).toHex());
}

bool ThrowawaySigner::sign(const QString &input, const QString &output) const {
    // An earlier output is removed so that a failed run cannot leave an old file to be taken for
    // the new one.
    QFile::remove(output);
    return runQuietly(QStringLiteral("osslsigncode"),
                      {"sign", "-certs", _dir.filePath(QStringLiteral("signer.pem")), "-key",
                       _dir.filePath(QStringLiteral("signer.key")), "-in", input, "-out", output},
                      nullptr);
}

bool ThrowawaySigner::run(const QString &program, const QStringList &arguments) {
    return runQuietly(program, arguments, &_failure);
}
