/*
 * Reads both limits and raises the soft one where it is lower; a failed raise still returns the
 * old soft limit, capped to long.
 */
#include "descriptor_limit.h"

#include <algorithm>
#include <limits>
#include <sys/resource.h>

long raiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return -1;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    return long(std::min<rlim_t>(limit.rlim_cur, std::numeric_limits<long>::max()));
}
