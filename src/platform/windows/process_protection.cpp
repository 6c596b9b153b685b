#include "platform/process_protection.h"

#include <windows.h>

namespace process_protection {

// A crash goes to no error report: Windows Error Reporting neither shows its box nor collects
// the process's memory for a report. Other processes of the same user can still open this one;
// Windows offers no per-process switch for that short of a protected process.
void keepMemoryPrivate() {
    SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
}

bool leavesCrashDumps() {
    return (GetErrorMode() & SEM_NOGPFAULTERRORBOX) == 0;
}

} // namespace process_protection
