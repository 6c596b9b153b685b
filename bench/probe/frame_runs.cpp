#include "frame_runs.h"

#include <algorithm>

#include "colour_mark.h"

namespace {

Region clipped(const Region &a, const Region &b) {
    const int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const int right = std::min(a.x + a.width, b.x + b.width);
    const int bottom = std::min(a.y + a.height, b.y + b.height);
    if (right <= left || bottom <= top)
        return {};
    return {left, top, right - left, bottom - top};
}

double area(const Region &region) {
    return double(region.width) * region.height;
}

} // namespace

FrameRuns::FrameRuns(const FrameRunOptions &options)
    : _options(options) {}

void FrameRuns::add(double ms, const Region &damage) {
    const Region inside = clipped(damage, _options.region);
    if (inside.width == 0)
        return;
    if (_frameOpen && ms - _frameStartMs > _options.frameJoinMs)
        closeFrame();
    if (!_frameOpen) {
        _frameOpen = true;
        _frameStartMs = ms;
        _frameBounds = {};
    }
    _frameBounds = united(_frameBounds, inside);
}

void FrameRuns::finish() {
    if (_frameOpen)
        closeFrame();
    _runOpen = false;
}

void FrameRuns::closeFrame() {
    _frameOpen = false;
    const double cover = area(_frameBounds) / area(_options.region);
    if (_options.onFrame)
        _options.onFrame(_frameStartMs, cover);
    if (cover < _options.cover)
        return;
    if (_runOpen && _frameStartMs - _runs.back().lastMs > _options.quietMs)
        _runOpen = false;
    if (!_runOpen) {
        _runOpen = true;
        _runs.push_back({_frameStartMs, _frameStartMs, 0, 0});
    }
    FrameRun &run = _runs.back();
    run.longestGapMs = std::max(run.longestGapMs, _frameStartMs - run.lastMs);
    run.lastMs = _frameStartMs;
    ++run.frames;
}
