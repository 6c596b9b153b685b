#pragma once

// How the service's threads share the cores. The event loop asks for short turns, so that a cheap
// request waking it is answered between two slices of a password digest instead of after one. The
// digest threads take default turns at a lower weight: while anything else wants a core (the
// event loop, or a client on the same machine) they give way, and otherwise they run at full
// speed. Best effort: a kernel without per-thread slices keeps its defaults, which only costs
// latency.
namespace cpu_slices {

// The nice value of the digest threads: a tenth of a default thread's share of a contended core.
constexpr int backgroundNice = 10;

// The calling thread takes short turns.
void preferShortSlices();
// The calling thread takes the default turns at the background weight (threads inherit their
// creator's settings, so each digest thread calls this once).
void preferBackgroundTurns();

} // namespace cpu_slices
