#include "platform/font_warm_up.h"

// Windows keeps its font list in the system: Qt's font database reads it without a
// configuration of its own, so there is nothing to start early.
FontWarmUp::FontWarmUp() = default;

void FontWarmUp::finish() {}
