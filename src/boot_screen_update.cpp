#include "boot_screen.h"

QCoro::Task<> BootScreen::_checkForUpdates() {
    co_return;
}

QCoro::Task<> BootScreen::_runUpdateSequence(QString) {
    co_return;
}
