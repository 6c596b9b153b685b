#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "screen_grabber.h"

// The screen colours a mark looks for, by hue rather than exact value, so that antialiased edges
// and the theme's opacities still count: cyan text, terminal-green text, alarm-red frames.
enum class Hue { cyan, green, red };

struct HueCondition {
    Hue hue = Hue::cyan;
    bool atLeast = true; // false: fewer than `count`
    long count = 0;
};

std::optional<Hue> hueNamed(const std::string &name);
// "X,Y,W,H" with a positive width and height.
std::optional<Region> parseRegion(const std::string &text);
// The smallest region holding both; an empty one (width 0) adds nothing.
Region united(const Region &a, const Region &b);

// A moment to time: the first grab of `region` in which every condition holds.
struct ColourMark {
    std::string name;
    Region region;
    std::vector<HueCondition> conditions;
};

// "NAME X,Y,W,H cyan>=300,green<50"; nullopt with a message in `error` when malformed.
std::optional<ColourMark> parseMark(const std::string &name, const std::string &region,
                                    const std::string &conditions, std::string &error);

struct MarkResult {
    bool reached = false;
    // Bounding box, in screen coordinates, of the pixels of the first condition's hue.
    Region bounds;
};

// Counts the hues in one grab of the mark's region and checks its conditions.
MarkResult evaluate(const ColourMark &mark, const uint32_t *pixels);

struct Band {
    int top = 0;
    int height = 0;
};

// The horizontal bands of the region, top to bottom and in screen coordinates, whose rows hold
// pixels of the hue: one band per line of text. Gaps of up to `joinGap` rows stay inside a band.
std::vector<Band> hueBands(Hue hue, const Region &region, const uint32_t *pixels, int joinGap = 3);
