/*
 * Loads fontconfig on a second thread, which finish() joins at most once.
 */
#include "platform/font_warm_up.h"

#include <fontconfig/fontconfig.h>

FontWarmUp::FontWarmUp()
    : _reading([] { FcInit(); }) {}

void FontWarmUp::finish() {
    if (_reading.joinable())
        _reading.join();
}
