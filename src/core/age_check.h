#pragma once

#include <QDate>
#include <QString>

#include <optional>

// The registration's minimum-age check of a birth date written DD.MM.YYYY.
namespace AgeCheck {

inline constexpr int minimumAge = 16;

inline const QString badFormat = QStringLiteral("ФОРМАТ: ДД.ММ.ГГГГ");
inline const QString tooYoung = QStringLiteral("ОТКАЗ: ВОЗРАСТ < 16");
inline const QString unreadable = QStringLiteral("ОШИБКА ДАННЫХ");

// Why the date is refused on `today`, or nothing when the operator is old enough. Day and month
// are read from their places (the separators are not looked at) and may lie outside their
// ranges: they roll over into the neighbouring months and years, as 31.02 is early March and
// 00.00.YYYY is 30 November of the year before.
std::optional<QString> refusal(const QString &birthDate, const QDate &today);

// A date of the Gregorian calendar; the year counts astronomically (0 is the year before 1).
struct CalendarDay {
    int year;
    int month;
    int day;
    bool operator==(const CalendarDay &) const = default;
};

// The calendar day of a day, month and year that may lie outside their ranges.
CalendarDay rolledOver(int year, int month, int day);

} // namespace AgeCheck
