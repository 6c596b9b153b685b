/*
 * Turns a password into a salted PBKDF2 text and checks a password against such a text. Both
 * directions go through derive, so a change to its encoding, hash or digest length makes stored
 * texts stop matching. verify takes the salt and count from the stored text, not from current
 * defaults.
 */
#include "password_hash.h"

#include <QPasswordDigestor>
#include <QStringList>

#include "constant_time.h"
#include "random_bytes.h"

namespace password_hash {

namespace {

constexpr auto scheme = "pbkdf2-sha256";
constexpr int saltBytes = 16;
constexpr int digestBytes = 32;
// Bounds a stored count, so that a damaged row cannot stall the service.
constexpr int maxIterations = 10000000;

QByteArray derive(const QString &password, const QByteArray &salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              iterations, digestBytes);
}

} // namespace

// The iteration count must lie between 1 and maxIterations, or verify will refuse the text made
// here.
QString make(const QString &password, int iterations) {
    const QByteArray salt = randomBytes(saltBytes);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(QLatin1String(scheme))
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()),
             QString::fromLatin1(derive(password, salt, iterations).toBase64()));
}

bool verify(const QString &password, const QString &stored) {
    // Base64 never contains "$", so a well-formed text splits into exactly four parts.
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String(scheme))
        return false;
    bool numeric = false;
    const int iterations = parts[1].toInt(&numeric);
    if (!numeric || iterations < 1 || iterations > maxIterations)
        return false;
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
    const auto expected = QByteArray::fromBase64Encoding(parts[3].toLatin1(),
                                                         QByteArray::AbortOnBase64DecodingErrors);
    // The length is checked first because derive yields 32 bytes; a shorter stored digest is
    // refused before the costly derivation.
    if (!salt || !expected || expected.decoded.size() != digestBytes)
        return false;
    return constantTimeEquals(derive(password, salt.decoded, iterations), expected.decoded);
}

} // namespace password_hash
