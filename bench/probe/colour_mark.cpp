#include "colour_mark.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <sstream>

namespace {

// The ranges leave gaps between the hues, so a pixel counts for one at most: with strong green, a
// blue of 110 to 150 is neither green nor cyan.
bool isHue(Hue hue, uint32_t pixel) {
    const int r = (pixel >> 16) & 0xff;
    const int g = (pixel >> 8) & 0xff;
    const int b = pixel & 0xff;
    switch (hue) {
    case Hue::cyan:
        return r < 60 && g > 150 && b > 150;
    case Hue::green:
        return r < 60 && g > 150 && b < 110;
    case Hue::red:
        return r > 100 && g < 40 && b < r / 2;
    }
    return false;
}

} // namespace

std::optional<Hue> hueNamed(const std::string &name) {
    if (name == "cyan")
        return Hue::cyan;
    if (name == "green")
        return Hue::green;
    if (name == "red")
        return Hue::red;
    return std::nullopt;
}

std::optional<Region> parseRegion(const std::string &text) {
    Region region;
    char comma1 = 0, comma2 = 0, comma3 = 0;
    std::istringstream in(text);
    in >> region.x >> comma1 >> region.y >> comma2 >> region.width >> comma3 >> region.height;
    // Reading the last number must also hit the end of the text, so "0,0,10,10x" and even a
    // trailing space are refused.
    if (!in || !in.eof() || comma1 != ',' || comma2 != ',' || comma3 != ',' || region.width <= 0 ||
        region.height <= 0)
        return std::nullopt;
    return region;
}

Region united(const Region &a, const Region &b) {
    if (a.width == 0)
        return b;
    if (b.width == 0)
        return a;
    const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const int right = std::max(a.x + a.width, b.x + b.width);
    const int bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

namespace {

std::optional<HueCondition> parseCondition(const std::string &text) {
    const size_t at = text.find_first_of("<>");
    if (at == std::string::npos)
        return std::nullopt;
    const std::optional<Hue> hue = hueNamed(text.substr(0, at));
    HueCondition condition;
    std::string count;
    if (text.compare(at, 2, ">=") == 0) {
        count = text.substr(at + 2);
    } else if (text[at] == '<') {
        condition.atLeast = false;
        count = text.substr(at + 1);
    } else {
        return std::nullopt;
    }
    // Digits only: this refuses signs and spaces, and also "<=5", whose count arrives here as
    // "=5".
    if (!hue || count.empty() || count.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    condition.hue = *hue;
    condition.count = std::stol(count);
    return condition;
}

} // namespace

std::optional<ColourMark> parseMark(const std::string &name, const std::string &region,
                                    const std::string &conditions, std::string &error) {
    ColourMark mark;
    mark.name = name;
    const std::optional<Region> area = parseRegion(region);
    if (!area) {
        error = "bad region \"" + region + "\" (X,Y,W,H)";
        return std::nullopt;
    }
    mark.region = *area;
    std::istringstream list(conditions);
    // An empty list gives no item and is caught after the loop; an empty item between two commas
    // fails in parseCondition.
    for (std::string item; std::getline(list, item, ',');) {
        const std::optional<HueCondition> condition = parseCondition(item);
        if (!condition) {
            error = "bad condition \"" + item + "\" (cyan|green|red, then >=N or <N)";
            return std::nullopt;
        }
        mark.conditions.push_back(*condition);
    }
    if (mark.conditions.empty()) {
        error = "mark \"" + name + "\" has no condition";
        return std::nullopt;
    }
    return mark;
}

MarkResult evaluate(const ColourMark &mark, const uint32_t *pixels) {
    std::array<long, 3> counts{};
    const Hue boxed = mark.conditions.front().hue;
    int left = mark.region.width, top = mark.region.height, right = -1, bottom = -1;
    for (int y = 0; y < mark.region.height; ++y) {
        const uint32_t *row = pixels + std::ptrdiff_t{y} * mark.region.width;
        for (int x = 0; x < mark.region.width; ++x) {
            for (Hue hue : {Hue::cyan, Hue::green, Hue::red}) {
                if (!isHue(hue, row[x]))
                    continue;
                ++counts[size_t(hue)];
                if (hue == boxed) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
    }
    MarkResult result;
    result.reached = std::all_of(
        mark.conditions.begin(), mark.conditions.end(), [&](const HueCondition &condition) {
            const long count = counts[size_t(condition.hue)];
            return condition.atLeast ? count >= condition.count : count < condition.count;
        });
    if (right >= 0)
        result.bounds = {mark.region.x + left, mark.region.y + top, right - left + 1,
                         bottom - top + 1};
    return result;
}

std::vector<Band> hueBands(Hue hue, const Region &region, const uint32_t *pixels, int joinGap) {
    std::vector<Band> bands;
    int lastRow = -joinGap - 2;
    for (int y = 0; y < region.height; ++y) {
        const uint32_t *row = pixels + std::ptrdiff_t{y} * region.width;
        if (std::none_of(row, row + region.width,
                         [hue](uint32_t pixel) { return isHue(hue, pixel); }))
            continue;
        if (y - lastRow > joinGap + 1)
            bands.push_back({region.y + y, 0});
        bands.back().height = region.y + y - bands.back().top + 1;
        lastRow = y;
    }
    return bands;
}
