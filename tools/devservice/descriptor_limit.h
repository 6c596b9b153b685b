#pragma once

// Raises the process's soft limit on open descriptors to its hard limit, so that connections
// run out at the service's own cap rather than at the default of a login shell. Returns the soft
// limit now in force, or -1 when it cannot be read.
long raiseDescriptorLimit();
