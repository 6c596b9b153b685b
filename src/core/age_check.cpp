#include "core/age_check.h"

namespace {

// A number written in ASCII digits only.
std::optional<int> digitsValue(QStringView text) {
    if (text.isEmpty())
        return std::nullopt;
    int value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

} // namespace

namespace AgeCheck {

CalendarDay rolledOver(int year, int month, int day) {
    // The calendar repeats every 400 years. Working 400 years later keeps every year above 0,
    // so QDate, which has no year 0, never meets one.
    constexpr int cycle = 400;
    const int monthIndex = month - 1;
    const int yearShift = monthIndex >= 0 ? monthIndex / 12 : -((11 - monthIndex) / 12);
    const QDate firstOfMonth(year + cycle + yearShift, monthIndex - 12 * yearShift + 1, 1);
    const QDate date = firstOfMonth.addDays(day - 1);
    return {date.year() - cycle, date.month(), date.day()};
}

std::optional<QString> refusal(const QString &birthDate, const QDate &today) {
    if (birthDate.size() != 10)
        return badFormat;
    const QStringView text(birthDate);
    const std::optional<int> day = digitsValue(text.mid(0, 2));
    const std::optional<int> month = digitsValue(text.mid(3, 2));
    const std::optional<int> year = digitsValue(text.mid(6, 4));
    if (!day || !month || !year)
        return unreadable;
    const CalendarDay born = rolledOver(*year, *month, *day);
    int age = today.year() - born.year;
    if (today.month() < born.month || (today.month() == born.month && today.day() < born.day))
        --age;
    if (age < minimumAge)
        return tooYoung;
    return std::nullopt;
}

} // namespace AgeCheck
