#include "platform/termination_signals.h"

#include <QMetaObject>

#include <mutex>

#include <windows.h>

namespace {

std::mutex current;
TerminationSignals *listener = nullptr;
// Set when the listener is gone, after the normal shutdown has run.
HANDLE shutDown = nullptr;

// Windows ends the process once the handler returns from a close, log-off or shutdown event, and
// at the latest after about 5 s: the handler waits for the shutdown to run that long.
constexpr DWORD shutdownWait = 4500;

// Runs on a thread of its own that the system starts.
BOOL WINAPI noteControlEvent(DWORD event) {
    {
        const std::lock_guard<std::mutex> lock(current);
        if (!listener)
            return FALSE;
        TerminationSignals *target = listener;
        QMetaObject::invokeMethod(
            target, [target] { emit target->requested(); }, Qt::QueuedConnection);
    }
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        WaitForSingleObject(shutDown, shutdownWait);
    return TRUE;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent) {
    const std::lock_guard<std::mutex> lock(current);
    if (!shutDown)
        shutDown = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ResetEvent(shutDown);
    listener = this;
    SetConsoleCtrlHandler(noteControlEvent, TRUE);
}

TerminationSignals::~TerminationSignals() {
    SetConsoleCtrlHandler(noteControlEvent, FALSE);
    const std::lock_guard<std::mutex> lock(current);
    listener = nullptr;
    SetEvent(shutDown);
}
