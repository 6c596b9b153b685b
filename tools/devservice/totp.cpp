/*
 * Computes and checks one-time codes. A time is divided into 30-second steps, the step number is
 * the HOTP counter, and hotp turns key and counter into decimal digits; codeAt and matchingStep
 * both build on it. The base32 pair converts keys to and from text, while the code functions take
 * the raw bytes.
 */
#include "totp.h"

#include <QMessageAuthenticationCode>
#include <QtEndian>
#include <array>

#include "constant_time.h"
#include "random_bytes.h"

namespace totp {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";

int base32Value(QChar c) {
    const char16_t u = c.toUpper().unicode();
    if (u >= u'A' && u <= u'Z')
        return u - u'A';
    if (u >= u'2' && u <= u'7')
        return u - u'2' + 26;
    return -1;
}

} // namespace

// Writes no "=" padding. The byte 0xFF gives "74": the first five bits are 31, and the remaining
// 111 is filled up to 11100, which is 28.
QString base32Encode(const QByteArray &bytes) {
    QString text;
    text.reserve((bytes.size() * 8 + 4) / 5);
    quint32 buffer = 0;
    int bits = 0;
    for (const char byte : bytes) {
        // Old bits may fall off the top: at most 12 are pending at a time, and the mask below
        // picks the five wanted.
        buffer = (buffer << 8) | quint8(byte);
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            text += QLatin1Char(alphabet[(buffer >> bits) & 0x1f]);
        }
    }
    if (bits > 0)
        text += QLatin1Char(alphabet[(buffer << (5 - bits)) & 0x1f]);
    return text;
}

std::optional<QByteArray> base32Decode(QStringView text) {
    QByteArray bytes;
    quint32 buffer = 0;
    int bits = 0;
    for (const QChar c : text) {
        if (c == u'=' || c.isSpace())
            continue;
        const int value = base32Value(c);
        if (value < 0)
            return std::nullopt;
        buffer = (buffer << 5) | quint32(value);
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            bytes += char((buffer >> bits) & 0xff);
        }
    }
    // Fewer than eight leftover bits are dropped: "74" yields 0xFF and two spare bits. Text
    // without symbols gives an empty array, not nullopt.
    return bytes;
}

// Digits may be at most 9, since 10 to the 10th overflows the 32-bit modulus. The hash must yield
// at least 19 bytes, because offset + 3 can reach 18.
QString hotp(const QByteArray &key, quint64 counter, int digits,
             QCryptographicHash::Algorithm algorithm) {
    std::array<char, 8> message{};
    qToBigEndian(counter, message.data());
    const QByteArray mac = QMessageAuthenticationCode::hash(
        QByteArray::fromRawData(message.data(), message.size()), key, algorithm);
    // Dynamic truncation: the low nibble of the last byte picks four bytes of the MAC.
    const int offset = mac.back() & 0x0f;
    // Clearing the top bit leaves a 31-bit number, the same whether read as signed or unsigned.
    const quint32 binary =
        (quint32(quint8(mac[offset]) & 0x7f) << 24) | (quint32(quint8(mac[offset + 1])) << 16) |
        (quint32(quint8(mac[offset + 2])) << 8) | quint32(quint8(mac[offset + 3]));
    quint32 modulus = 1;
    for (int i = 0; i < digits; ++i)
        modulus *= 10;
    // Leading zeros belong to the code: 5924 becomes "005924".
    return QStringLiteral("%1").arg(binary % modulus, digits, 10, QLatin1Char('0'));
}

QString codeAt(const QByteArray &key, qint64 unixTime, int digits,
               QCryptographicHash::Algorithm algorithm) {
    // Division rounds towards zero, so without this check -1 would count as step 0.
    if (unixTime < 0)
        return {};
    return hotp(key, quint64(unixTime / stepSeconds), digits, algorithm);
}

bool matches(const QByteArray &key, QStringView code, qint64 unixTime, int drift) {
    return matchingStep(key, code, unixTime, drift).has_value();
}

std::optional<qint64> matchingStep(const QByteArray &key, QStringView code, qint64 unixTime,
                                   int drift) {
    if (code.size() != codeDigits || unixTime < 0)
        return std::nullopt;
    // Time 59 with a drift of 1 is step 1 and tries steps 0, 1 and 2; the later match overwrites
    // an earlier one.
    const qint64 step = unixTime / stepSeconds;
    std::optional<qint64> found;
    // Every candidate is compared, so the time taken does not tell which step matched.
    for (qint64 s = step - drift; s <= step + drift; ++s)
        if (s >= 0 && constantTimeEquals(code.toUtf8(), hotp(key, quint64(s)).toUtf8()))
            found = s;
    return found;
}

QByteArray newSecret() {
    return randomBytes(20);
}

} // namespace totp
