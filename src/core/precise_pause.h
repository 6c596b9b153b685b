#pragma once

#include <QCoroTask>
#include <QDeadlineTimer>

#include <chrono>

// Waits at least the duration, on a precise timer. QCoro::sleepFor takes Qt's default coarse
// timer, which may fire up to 5% early: a pause the operator is shown must last as long as it
// says.
QCoro::Task<> pauseFor(std::chrono::milliseconds duration);

// What to start a precise timer with to reach the deadline: what is left of it, rounded up to
// whole milliseconds, and at least one. A timer's clock may be a little coarser than the steady
// clock (a millisecond on Windows): whoever waits checks the deadline when it fires.
int preciseTimerMsUntil(const QDeadlineTimer &deadline);
