/*
 * Fixes glibc's mmap threshold at 128 KiB; elsewhere the call does nothing.
 */
#include "app/memory_policy.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace memory_policy {

void returnLargeBlocksWhenFreed() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, ownPagesFromBytes);
#endif
}

} // namespace memory_policy
