#pragma once

#include <QCoroTask>

#include <chrono>

// Waits at least the duration, on a precise timer. QCoro::sleepFor takes Qt's default coarse
// timer, which may fire up to 5% early: a pause the operator is shown must last as long as it
// says.
QCoro::Task<> pauseFor(std::chrono::milliseconds duration);
