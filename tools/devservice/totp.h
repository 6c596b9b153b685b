#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <QStringView>
#include <optional>

// One-time passwords: HOTP (RFC 4226) and its time-based form TOTP (RFC 6238), with the
// base32 alphabet that authenticator apps read secrets in (RFC 4648).
namespace totp {

constexpr int stepSeconds = 30;
constexpr int codeDigits = 6;

QString base32Encode(const QByteArray &bytes);
// Accepts either letter case and ignores "=" padding and blanks; nullopt for any other character.
std::optional<QByteArray> base32Decode(QStringView text);

QString hotp(const QByteArray &key, quint64 counter, int digits = codeDigits,
             QCryptographicHash::Algorithm algorithm = QCryptographicHash::Sha1);

// The code valid at the given Unix time (seconds); empty for a time before the epoch.
QString codeAt(const QByteArray &key, qint64 unixTime, int digits = codeDigits,
               QCryptographicHash::Algorithm algorithm = QCryptographicHash::Sha1);

// True when code is the six-digit code of the step that holds unixTime or of one of the
// `drift` steps either side of it (clocks of phone and service never agree exactly).
bool matches(const QByteArray &key, QStringView code, qint64 unixTime, int drift = 1);
// The latest step within that window whose code is the given one, or nullopt. A service that
// accepts each step at most once compares it with the last step it accepted.
std::optional<qint64> matchingStep(const QByteArray &key, QStringView code, qint64 unixTime,
                                   int drift = 1);

// A fresh 160-bit secret, the size RFC 4226 recommends.
QByteArray newSecret();

} // namespace totp
