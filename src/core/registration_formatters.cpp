#include "core/registration_formatters.h"

#include "core/input_filter.h"

// Both filters pick characters one by one: a regular expression refuses to run at all on text
// that is not valid UTF-16 (a lone surrogate), and would then let every character through.

namespace {

bool isHandleCharacter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'_';
}

} // namespace

QString DateFormatter::operator()(const QString &, const QString &proposed) const {
    const QString digits = digitsOnly({}, proposed).left(8);
    QString date;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i == 2 || i == 4)
            date += QLatin1Char('.');
        date += digits[i];
    }
    return date;
}

QString TelegramFormatter::operator()(const QString &, const QString &proposed) const {
    if (proposed.isEmpty())
        return QStringLiteral("@");
    QString handle = proposed.startsWith(QLatin1Char('@')) ? proposed.mid(1) : proposed;
    handle.removeIf([](QChar c) { return !isHandleCharacter(c); });
    return QLatin1Char('@') + handle;
}
