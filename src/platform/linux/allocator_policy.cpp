#include "platform/allocator_policy.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace allocator_policy {

namespace {

// Blocks of at least this size get pages of their own, which go back to the system when freed.
// Left to glibc's default, the threshold climbs after the first such block is freed.
[[maybe_unused]] constexpr int ownPagesFromBytes = 128 * 1024;

} // namespace

void returnLargeBlocksWhenFreed() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, ownPagesFromBytes);
#endif
}

} // namespace allocator_policy
