#include "screen_grabber.h"

#include <cstdlib>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace {

// Depth 24 counts only the colour bits; the pixmap format tells whether each pixel fills a 32-bit
// word, as reading through uint32_t requires.
bool hasWordPixels(const xcb_setup_t *setup, const xcb_screen_t *screen) {
    if (screen->root_depth != 24)
        return false;
    for (auto format = xcb_setup_pixmap_formats_iterator(setup); format.rem;
         xcb_format_next(&format))
        if (format.data->depth == 24)
            return format.data->bits_per_pixel == 32;
    return false;
}

} // namespace

ScreenGrabber::ScreenGrabber() {
    _connection = xcb_connect(nullptr, nullptr);
    // xcb_connect returns a connection object even on failure, so this asks for its state rather
    // than testing for null.
    if (xcb_connection_has_error(_connection)) {
        _error = "cannot open the display";
        return;
    }
    _screen = xcb_setup_roots_iterator(xcb_get_setup(_connection)).data;
    if (!hasWordPixels(xcb_get_setup(_connection), _screen)) {
        _error = "the screen must have depth 24 in 32-bit pixels";
        return;
    }
    const xcb_query_extension_reply_t *shm = xcb_get_extension_data(_connection, &xcb_shm_id);
    if (!shm || !shm->present)
        _error = "the X server has no MIT-SHM";
}

ScreenGrabber::~ScreenGrabber() {
    releaseSegment();
    xcb_disconnect(_connection);
}

Region ScreenGrabber::screen() const {
    if (!_screen)
        return {};
    return {0, 0, _screen->width_in_pixels, _screen->height_in_pixels};
}

bool ScreenGrabber::ensureSegment(size_t bytes) {
    if (bytes <= _segmentBytes)
        return true;
    releaseSegment();
    _segmentId = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (_segmentId < 0)
        return false;
    _pixels = shmat(_segmentId, nullptr, 0);
    // Marked for removal at once: the segment goes away with the last user, even after a crash.
    shmctl(_segmentId, IPC_RMID, nullptr);
    if (_pixels == reinterpret_cast<void *>(-1)) {
        _pixels = nullptr;
        return false;
    }
    _segment = xcb_generate_id(_connection);
    xcb_generic_error_t *failure = xcb_request_check(
        _connection,
        xcb_shm_attach_checked(_connection, _segment, static_cast<uint32_t>(_segmentId), false));
    if (failure) {
        std::free(failure);
        releaseSegment();
        return false;
    }
    _segmentBytes = bytes;
    return true;
}

void ScreenGrabber::releaseSegment() {
    // The size is set only once the server has attached, so 0 means there is nothing to detach,
    // even if the memory is mapped here.
    if (_segmentBytes)
        xcb_shm_detach(_connection, _segment);
    if (_pixels)
        shmdt(_pixels);
    _pixels = nullptr;
    _segmentBytes = 0;
}

const uint32_t *ScreenGrabber::grab(const Region &region) {
    if (!_error.empty() ||
        !ensureSegment(static_cast<size_t>(region.width) * static_cast<size_t>(region.height) * 4))
        return nullptr;
    xcb_generic_error_t *failure = nullptr;
    xcb_shm_get_image_reply_t *reply = xcb_shm_get_image_reply(
        _connection,
        xcb_shm_get_image(_connection, _screen->root, int16_t(region.x), int16_t(region.y),
                          uint16_t(region.width), uint16_t(region.height), ~0u,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, _segment, 0),
        &failure);
    std::free(failure);
    if (!reply)
        return nullptr;
    std::free(reply);
    return static_cast<const uint32_t *>(_pixels);
}
