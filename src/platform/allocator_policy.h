#pragma once

// The heap's policy for this process, set before anything is allocated.
namespace allocator_policy {

// Window-sized pictures (the backing store's, a page transition's still of the old screen, a
// module's drawing) come and go with every screen and module. Where the allocator keeps freed
// blocks of that size in its heap, each one leaves its pages resident after it is gone; this
// asks it to give them back. Does nothing where the allocator already does.
void returnLargeBlocksWhenFreed();

} // namespace allocator_policy
