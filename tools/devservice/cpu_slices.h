#pragma once

// How the service's threads share the cores. The event loop asks for short turns, so that a cheap
// request waking it is answered between two slices of a password digest instead of after one. The
// digest threads run only on time no one else wants (the kernel's idle class): whatever wakes,
// the event loop or a client on the same machine, takes their core at once, and when nothing
// else runs they run at full speed. Best effort: a kernel without these settings keeps its
// defaults, which only costs latency.
namespace cpu_slices {

// The calling thread takes short turns.
void preferShortSlices();
// The calling thread runs in the idle class, with default turns (threads inherit their creator's
// settings, so each digest thread calls this once).
void preferBackgroundTurns();

} // namespace cpu_slices
