// Any previous and proposed text through the date filter, the Telegram filter and the one-time
// code's digits-and-at-most-6 chain. An input is "<previous>\n<proposed>", read once as UTF-8
// and once as raw UTF-16 (lone surrogates included). The previous text is first passed through
// the same filter, since a field only ever holds what its filters let in.

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "core/input_filter.h"
#include "core/registration_formatters.h"
#include "fuzz_check.h"

namespace {

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// The ASCII digits of a text, in order.
QString asciiDigits(const QString &text) {
    return digitsOnly({}, text);
}

void checkDate(const QString &previous, const QString &proposed) {
    const DateFormatter date;
    const QString value = date(date({}, previous), proposed);
    FUZZ_CHECK(value.size() <= 10);
    for (qsizetype i = 0; i < value.size(); ++i)
        FUZZ_CHECK((i == 2 || i == 5) ? value[i] == u'.' : isAsciiDigit(value[i]));
    // A dot shows only once a digit follows it, and the digits are the proposal's first ones.
    FUZZ_CHECK(!value.endsWith(u'.'));
    FUZZ_CHECK(asciiDigits(proposed).startsWith(asciiDigits(value)));
}

void checkTelegram(const QString &previous, const QString &proposed) {
    static const QRegularExpression handle(QStringLiteral("^(@[A-Za-z0-9_]*)?$"));
    const TelegramFormatter telegram;
    const QString value = telegram(telegram({}, previous), proposed);
    FUZZ_CHECK(handle.match(value).hasMatch());
}

void checkCode(const QString &previous, const QString &proposed) {
    const InputFilterList code{digitsOnly, maxLength(6)};
    const QString held = applyInputFilters(code, {}, previous);
    const QString value = applyInputFilters(code, held, proposed);
    FUZZ_CHECK(value.size() <= 6);
    for (const QChar c : value)
        FUZZ_CHECK(isAsciiDigit(c));
    // A proposal that fits is taken whole; one too long leaves a full field as it was.
    const QString digits = asciiDigits(proposed);
    if (digits.size() <= 6)
        FUZZ_CHECK(value == digits);
    else
        FUZZ_CHECK(value == (held.size() == 6 ? held : digits.left(6)));
}

void checkAll(const QString &previous, const QString &proposed) {
    checkDate(previous, proposed);
    checkTelegram(previous, proposed);
    checkCode(previous, proposed);
}

QString fromRawUtf16(const QByteArray &bytes) {
    return QString(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype split = input.indexOf('\n');
    const QByteArray previous = split < 0 ? QByteArray() : input.left(split);
    const QByteArray proposed = split < 0 ? input : input.mid(split + 1);
    checkAll(QString::fromUtf8(previous), QString::fromUtf8(proposed));
    checkAll(fromRawUtf16(previous), fromRawUtf16(proposed));
    return 0;
}
