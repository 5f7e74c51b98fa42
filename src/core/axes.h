// The Histograph's axes, as pure functions of the data's range and the room
// available: value steps of 1, 2 or 5 times a power of ten on a scale that
// fits (d3-scale's nice() and ticks()), and turn steps of the same kind whose
// year labels never collide.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace axes {

// A value axis: from low to high, ticks every step from low on.
struct Scale {
    double low = 0;
    double high = 1;
    double step = 1;
    std::vector<double> ticks;  // low, low + step, ..., high

    bool operator==(const Scale &) const = default;
};

// The step of 1, 2 or 5 x 10^n nearest to (high - low) / count, as d3's
// tickIncrement rounds it, but never below minStep (1 for whole numbers, 0
// for none); needs high > low and count >= 1.
double tickStep(double low, double high, int count, double minStep = 0);

// The scale that shows every value from low to high with about count steps:
// its ends the multiples of the step at or beyond them. low and high may come
// in either order. A range of one value (all zeros, say) is widened to end at
// 0 and at that value, or to [0, 1] when it is 0; an infinite or NaN bound
// counts as 0.
Scale niceScale(double low, double high, int count, double minStep = 0);

// A value on the axis, as few decimals as the step needs: "1500", "0.25",
// "-20".
std::string tickText(double value, double step);

// The game's year: "4000 BC", "1230 AD".
std::string yearText(int32_t year);

// The width in pixels that a text takes on the picture.
using TextWidth = std::function<int32_t(std::string_view)>;

struct TurnTick {
    int32_t turn;
    std::string label;  // the year of the turn
    double x;           // where the tick is, in pixels
    int32_t left;       // the label's extent, centred on x but kept within [0, width)
    int32_t right;

    bool operator==(const TurnTick &) const = default;
};

// Maps turns first to last linearly onto the pixels x0 to x1 (first == last
// puts that turn at x0).
struct TurnMap {
    int32_t first;
    int32_t last;
    double x0;
    double x1;

    double x(int32_t turn) const;
    // The nearest turn to pixel x, clamped to first and last.
    int32_t turnAt(double x) const;
};

// The ticks of the turn axis: every turn that is a multiple of the smallest
// step of 1, 2 or 5 x 10^n whose labels (years[turn], see yearText; "turn N"
// for a turn past years) leave at least gap pixels between each other,
// measured with width, each label kept within [0, pictureWidth). At most 200
// labels are measured for each step tried, so thousands of turns cost little.
// One turn gives one tick; a label wider than the picture gives none.
std::vector<TurnTick> turnTicks(const TurnMap &map, std::span<const int32_t> years, int32_t pictureWidth,
                                const TextWidth &width, int32_t gap);

}  // namespace axes
