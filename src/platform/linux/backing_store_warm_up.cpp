#include "platform/backing_store_warm_up.h"

#include <QBackingStore>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// Maps every page of the range writable in one call, then reads a byte of each so that the
// mapping is complete before the first write (on this kind of virtual machine the first access
// of a page costs a trap of its own even after the kernel mapped it).
void touchPages(const uchar *bytes, qsizetype size) {
    const auto pageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<uintptr_t>(bytes) & ~(pageSize - 1);
    const auto end = reinterpret_cast<uintptr_t>(bytes) + static_cast<uintptr_t>(size);
#ifdef MADV_POPULATE_WRITE
    madvise(reinterpret_cast<void *>(begin), end - begin, MADV_POPULATE_WRITE);
#endif
    for (uintptr_t page = begin; page < end; page += pageSize) {
        const uintptr_t inRange = std::max(page, reinterpret_cast<uintptr_t>(bytes));
        static_cast<void>(*reinterpret_cast<const volatile uchar *>(inRange));
    }
}

bool joinsTheWork(QEvent::Type type) {
    switch (type) {
    case QEvent::Expose:
    case QEvent::Resize:
    case QEvent::UpdateRequest:
    case QEvent::Paint:
    case QEvent::Hide:
        return true;
    default:
        return false;
    }
}

} // namespace

BackingStoreWarmUp::BackingStoreWarmUp(QWidget &window)
    : QObject(&window) {
    // Only where the store is one picture that lives as long as its size and that the first
    // paint draws into: X11, and Qt's offscreen platform. A Wayland store takes a buffer for each
    // frame as it paints; reaching for it before the first paint crashed the client.
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("xcb") && platform != QLatin1String("offscreen"))
        return;
    QBackingStore *store = window.backingStore();
    QWindow *nativeWindow = window.windowHandle();
    if (!store || !nativeWindow || window.size().isEmpty())
        return;
    // The same size the first paint asks for: that paint then finds the store ready.
    if (store->size() != window.size())
        store->resize(window.size());
    const auto *picture = dynamic_cast<const QImage *>(store->paintDevice());
    if (!picture || picture->isNull())
        return;
    window.installEventFilter(this);
    nativeWindow->installEventFilter(this);
    _touching = std::jthread(touchPages, picture->constBits(), picture->sizeInBytes());
}

BackingStoreWarmUp::~BackingStoreWarmUp() {
    _finish();
}

bool BackingStoreWarmUp::eventFilter(QObject *watched, QEvent *event) {
    if (joinsTheWork(event->type()))
        _finish();
    return QObject::eventFilter(watched, event);
}

void BackingStoreWarmUp::_finish() {
    if (!_touching.joinable())
        return;
    _touching.join();
    if (auto *window = qobject_cast<QWidget *>(parent())) {
        window->removeEventFilter(this);
        if (QWindow *nativeWindow = window->windowHandle())
            nativeWindow->removeEventFilter(this);
    }
}
