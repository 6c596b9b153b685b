#pragma once

#include <QString>

// Passwords are kept only as PBKDF2-SHA256 digests with a random salt, in one self-describing
// text: "pbkdf2-sha256$<iterations>$<salt, base64>$<digest, base64>". The iteration count
// travels with each digest, so raising it later leaves older digests verifiable.
namespace password_hash {

// OWASP's recommendation for PBKDF2-HMAC-SHA256.
constexpr int defaultIterations = 600000;

QString make(const QString &password, int iterations = defaultIterations);
// False for a wrong password and for any stored text that is not a digest of this form.
bool verify(const QString &password, const QString &stored);

} // namespace password_hash
