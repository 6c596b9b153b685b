#include "platform/process_protection.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace process_protection {

// As KeePassXC does: a process that is not dumpable leaves no core, whatever the core pattern or
// the limit, and other processes of the user can neither trace it nor read its memory through
// /proc. The core limit goes to 0 as well, for a kernel that dumps all the same
// (suid_dumpable 2 writes the core for root).
void keepMemoryPrivate() {
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    const struct rlimit none { 0, 0 };
    ::setrlimit(RLIMIT_CORE, &none);
}

bool leavesCrashDumps() {
    struct rlimit core {};
    return ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 0 ||
           (::getrlimit(RLIMIT_CORE, &core) == 0 && core.rlim_cur != 0);
}

} // namespace process_protection
