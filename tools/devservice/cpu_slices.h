#pragma once

// How long a thread may hold a core before the scheduler lets another waiting one in. The event
// loop asks for short turns, so that a cheap request waking it is answered between two slices of
// a password digest instead of after one; the digest threads keep the default. Best effort: a
// kernel without per-thread slices keeps its defaults, which only costs latency.
namespace cpu_slices {

// The calling thread takes short turns.
void preferShortSlices();
// The calling thread takes the default turns (threads inherit their creator's).
void preferDefaultSlices();

} // namespace cpu_slices
