#pragma once

// The heap's policy for this process, set before anything is allocated.
namespace memory_policy {

// Blocks of at least this size get pages of their own, which go back to the system when freed.
constexpr int ownPagesFromBytes = 128 * 1024;

// Window-sized pictures (the backing store's, a page transition's still of the old screen, a
// module's drawing) come and go with every screen and module. Left to the allocator's default,
// whose threshold for own pages climbs after the first such block is freed, they settle in the
// heap, and each one leaves its pages resident after it is gone. A fixed threshold keeps them out.
void returnLargeBlocksWhenFreed();

} // namespace memory_policy
