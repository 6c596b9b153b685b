#include "platform/allocator_policy.h"

namespace allocator_policy {

// The Windows heap hands blocks of this size to VirtualAlloc and back to the system by itself.
void returnLargeBlocksWhenFreed() {}

} // namespace allocator_policy
