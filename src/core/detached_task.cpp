/*
 * Wraps a task in a second coroutine that awaits it and logs whatever it throws; the wrapper's own
 * task is dropped, so callers continue without a result.
 */
#include "core/detached_task.h"

#include <QtGlobal>
#include <exception>

namespace {

QCoro::Task<> reportingEscapes(QCoro::Task<> task) {
    try {
        co_await std::move(task);
    } catch (const std::exception &error) {
        qCritical("drovik: a background task ended with an exception: %s", error.what());
    } catch (...) {
        qCritical("drovik: a background task ended with an exception");
    }
}

} // namespace

void runDetached(QCoro::Task<> task) {
    reportingEscapes(std::move(task));
}
