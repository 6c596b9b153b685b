#pragma once

#include <QString>
#include <QTemporaryDir>
#include <functional>

#include "osslsigncode_check.h"

// A code-signing authority and one signer made with openssl for the length of a test run. The
// keys live in a temporary folder and are gone with the object.
class ThrowawaySigner {
public:
    explicit ThrowawaySigner(const QString &name);

    // Empty when everything was made; otherwise what failed.
    QString setupFailure() const { return _failure; }

    QString caBundle() const { return _dir.filePath(QStringLiteral("ca.pem")); }
    // Hex SHA-256 of the signer's certificate, as a pin.
    QString signerSha256() const { return _signerSha256; }
    SignatureTrust trust() const { return {caBundle(), {}}; }

    // Signs the executable into a new file; returns false when osslsigncode refused.
    bool sign(const QString &input, const QString &output) const;

private:
    bool run(const QString &program, const QStringList &arguments);

    QTemporaryDir _dir;
    QString _failure;
    QString _signerSha256;
};

// The Linux client's own signature check against the trust, for a test platform.
inline std::function<QCoro::Task<bool>(QString)> checkedAgainst(SignatureTrust trust) {
    return [trust](QString path) { return verifyAuthenticode(std::move(path), trust); };
}
