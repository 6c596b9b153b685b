#pragma once

#include <QDate>

#include <functional>

// Today's local date, from the system clock unless a test has put another source in its place.
namespace LocalClock {

QDate today();
// An empty source restores the system clock.
void setTodaySource(std::function<QDate()> source);

} // namespace LocalClock
