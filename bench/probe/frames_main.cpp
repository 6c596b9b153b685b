// drovik-bench-frames: the animations drawn into a region of the screen, read from the X server's
// damage events, so that every repaint the server receives counts and none is missed between two
// screen grabs. Each is timed as it arrives here: the server stamps its events with the time of
// the last input it handled, which stands still while an animation draws on its own.
//
//   drovik-bench-frames [--cover FRACTION] [--quiet MS] [--timeout MS] [--each] X,Y,W,H
//
// Prints "ready" once it listens. On SIGTERM or SIGINT, or at the timeout (default 30 s), it
// prints a line per animation, "run FRAMES SPAN_MS LONGEST_GAP_MS FIRST LAST", in the order they
// were drawn, and ends: FIRST and LAST are the times of its first and last frame on the monotonic
// clock in milliseconds, the clock of drovik-bench-probe's "started" line. See frame_runs.h for
// what counts as a frame and an animation. With --each it also prints every frame as it ends,
// "frame MS COVER", for a closer look at one animation.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <poll.h>
#include <string>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include "colour_mark.h"
#include "frame_runs.h"

namespace {

volatile sig_atomic_t stopRequested = 0;

void requestStop(int) {
    stopRequested = 1;
}

int usage(const std::string &problem) {
    std::fprintf(stderr,
                 "drovik-bench-frames: %s\nusage: drovik-bench-frames [--cover FRACTION] "
                 "[--quiet MS] [--timeout MS] [--each] X,Y,W,H\n",
                 problem.c_str());
    return 2;
}

double nowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

bool parseNumber(const char *text, double &value) {
    char *end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == '\0' && value >= 0;
}

} // namespace

int main(int argc, char **argv) {
    setvbuf(stdout, nullptr, _IOLBF, 0);
    FrameRunOptions options;
    double timeoutMs = 30000;
    bool haveRegion = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--each") {
            options.onFrame = [](double ms, double cover) {
                std::printf("frame %.1f %.2f\n", ms, cover);
            };
            continue;
        }
        if (argument == "--cover" || argument == "--quiet" || argument == "--timeout") {
            double value = 0;
            if (i + 1 >= argc || !parseNumber(argv[i + 1], value))
                return usage(argument + " needs a number");
            ++i;
            if (argument == "--cover")
                options.cover = value;
            else if (argument == "--quiet")
                options.quietMs = value;
            else
                timeoutMs = value;
            continue;
        }
        const std::optional<Region> region = parseRegion(argument);
        if (!region || haveRegion)
            return usage("give one region X,Y,W,H");
        options.region = *region;
        haveRegion = true;
    }
    if (!haveRegion)
        return usage("give the region to watch");

    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return usage("cannot open the display");
    const xcb_query_extension_reply_t *extension =
        xcb_get_extension_data(connection, &xcb_damage_id);
    if (!extension || !extension->present)
        return usage("the X server has no DAMAGE extension");
    // The server accepts no damage request before the version is agreed.
    std::free(xcb_damage_query_version_reply(connection, xcb_damage_query_version(connection, 1, 1),
                                             nullptr));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_damage_damage_t damage = xcb_generate_id(connection);
    const xcb_void_cookie_t created =
        xcb_damage_create_checked(connection, damage, root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    if (std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error{
            xcb_request_check(connection, created), &std::free})
        return usage("cannot watch the screen's damage");

    struct sigaction stop {};
    stop.sa_handler = requestStop;
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);
    std::printf("ready\n");

    FrameRuns runs(options);
    const uint8_t notify = extension->first_event + XCB_DAMAGE_NOTIFY;
    const double deadline = nowMs() + timeoutMs;
    pollfd socket{xcb_get_file_descriptor(connection), POLLIN, 0};
    while (!stopRequested && nowMs() < deadline && !xcb_connection_has_error(connection)) {
        poll(&socket, 1, 50);
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7f) == notify) {
                const auto *damaged = reinterpret_cast<xcb_damage_notify_event_t *>(event);
                runs.add(nowMs(), {damaged->area.x, damaged->area.y, damaged->area.width,
                                   damaged->area.height});
            }
            std::free(event);
        }
    }
    runs.finish();
    for (const FrameRun &run : runs.runs())
        std::printf("run %d %.1f %.1f %.1f %.1f\n", run.frames, run.lastMs - run.firstMs,
                    run.longestGapMs, run.firstMs, run.lastMs);
    xcb_disconnect(connection);
    return 0;
}
