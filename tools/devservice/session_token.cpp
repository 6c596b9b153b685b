/*
 * Issues 32 random bytes as 43 URL-safe characters, and maps a token to the 64 lower-case hex
 * digits that serve as its database key.
 */
#include "session_token.h"

#include <QCryptographicHash>

#include "random_bytes.h"

namespace session_token {

QString issue() {
    return QString::fromLatin1(
        randomBytes(32).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString digest(const QString &token) {
    return QString::fromLatin1(
        QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace session_token
