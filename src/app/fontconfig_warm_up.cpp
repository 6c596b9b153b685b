/*
 * Runs FcInit on a second thread; a repeated finish() returns at once.
 */
#include "app/fontconfig_warm_up.h"

#include <fontconfig/fontconfig.h>

FontconfigWarmUp::FontconfigWarmUp()
    : _reading([] { FcInit(); }) {}

void FontconfigWarmUp::finish() {
    if (_reading.joinable())
        _reading.join();
}
