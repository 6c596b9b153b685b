#include "platform/backing_store_warm_up.h"

#include <QWidget>

// Measured only on X11; on Windows the first paint takes its pages as Qt gives them.
BackingStoreWarmUp::BackingStoreWarmUp(QWidget &window)
    : QObject(&window) {}

BackingStoreWarmUp::~BackingStoreWarmUp() = default;

bool BackingStoreWarmUp::eventFilter(QObject *watched, QEvent *event) {
    return QObject::eventFilter(watched, event);
}

void BackingStoreWarmUp::_finish() {}
