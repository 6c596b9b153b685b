#pragma once

#include "fake_service.h"

// Writes the raw reply and hangs up. It goes out in pieces, each once the last has left, as from
// a real peer: one large write would stall this process's own event loop, which tests measure
// on the client's behalf.
ScriptedReply streamedReply(const QByteArray &raw);
