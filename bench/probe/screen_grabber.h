#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <xcb/shm.h>
#include <xcb/xcb.h>

struct Region {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Reads rectangles of the root window through a shared-memory segment, so that polling every few
// milliseconds costs the X server one copy and this process no socket traffic per pixel.
class ScreenGrabber {
public:
    ScreenGrabber();
    ~ScreenGrabber();
    ScreenGrabber(const ScreenGrabber &) = delete;
    ScreenGrabber &operator=(const ScreenGrabber &) = delete;

    // Empty when the display cannot be reached; otherwise what went wrong.
    const std::string &error() const { return _error; }
    Region screen() const;

    // The region's pixels as 32-bit 0x00RRGGBB words, row after row; null when the grab failed.
    const uint32_t *grab(const Region &region);

private:
    bool ensureSegment(size_t bytes);
    void releaseSegment();

    xcb_connection_t *_connection = nullptr;
    xcb_screen_t *_screen = nullptr;
    xcb_shm_seg_t _segment = 0;
    int _segmentId = -1;
    void *_pixels = nullptr;
    size_t _segmentBytes = 0;
    std::string _error;
};
