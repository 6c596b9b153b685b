/*
 * Keeps an optional date source in a function-local static, created on first use, and consults it
 * anew on each call.
 */
#include "core/local_clock.h"

namespace {

std::function<QDate()> &todaySource() {
    static std::function<QDate()> source;
    return source;
}

} // namespace

namespace LocalClock {

QDate today() {
    return todaySource() ? todaySource()() : QDate::currentDate();
}

void setTodaySource(std::function<QDate()> source) {
    todaySource() = std::move(source);
}

} // namespace LocalClock
