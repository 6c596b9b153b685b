#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "screen_grabber.h"

// Damage that the X server reports, gathered into frames and frames into animations. A frame is
// the damage that arrives within `frameJoinMs` of its first rectangle (one repaint reaches the
// server as several rectangles); only frames that cover at least `cover` of the watched region
// count, so that a blinking caret or the pointer does not pass for an animation. An animation is a
// run of such frames with no gap longer than `quietMs`.
struct FrameRunOptions {
    Region region;
    double cover = 0.9;
    double frameJoinMs = 2;
    double quietMs = 150;
    // Told of every frame, counted or not: its time and the share of the region it covers.
    std::function<void(double ms, double cover)> onFrame;
};

struct FrameRun {
    double firstMs = 0;
    double lastMs = 0;
    int frames = 0;
    double longestGapMs = 0;
};

class FrameRuns {
public:
    explicit FrameRuns(const FrameRunOptions &options);

    // One damaged rectangle in screen coordinates, seen at `ms`.
    void add(double ms, const Region &damage);
    // Closes the frame and the run still open.
    void finish();

    const std::vector<FrameRun> &runs() const { return _runs; }

private:
    void closeFrame();

    FrameRunOptions _options;
    std::vector<FrameRun> _runs;
    bool _frameOpen = false;
    double _frameStartMs = 0;
    Region _frameBounds;
    bool _runOpen = false;
};
