#pragma once

// Keeps what this process holds in memory (the log-in token above all) out of crash dumps and
// away from other processes of the same user. Call it first in main: the keyring job holds the
// token too.
namespace process_protection {

void keepMemoryPrivate();

// Whether a crash of this process would leave a dump of its memory.
bool leavesCrashDumps();

} // namespace process_protection
