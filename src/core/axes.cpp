// The Histograph's axes.
//
// The value steps follow d3-scale: the raw step (high - low) / count is
// rounded to 1, 2 or 5 times a power of ten at the geometric means of the
// neighbours (sqrt 2, sqrt 10, sqrt 50), and nice() moves the ends out to
// multiples of the step until the step stops changing. A step below 1 is
// kept as its inverse, a whole number, so that ticks such as 0.3 come out as
// 3 / 10 rather than 3 * 0.1 = 0.30000000000000004.
#include "core/axes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace axes {

namespace {

// A step as d3 gives it: step > 0 means the step itself, and for steps
// below 1 inverse is 1 / step, a whole number.
struct Step {
    double step;
    double inverse;  // 0 when step >= 1

    double times(double k) const { return inverse > 0 ? k / inverse : k * step; }
    double count(double value) const { return inverse > 0 ? value * inverse : value / step; }
};

Step stepOf(double low, double high, int count, double minStep)
{
    const double raw = (high - low) / std::max(count, 1);
    const double power = std::floor(std::log10(raw));
    const double error = raw / std::pow(10.0, power);
    const double factor = error >= std::sqrt(50.0) ? 10 : error >= std::sqrt(10.0) ? 5
        : error >= std::sqrt(2.0)                                                  ? 2
                                                                                   : 1;
    Step step{};
    if (power >= 0) {
        step = {factor * std::pow(10.0, power), 0};
    } else {
        const double inverse = std::pow(10.0, -power) / factor;
        step = {1 / inverse, inverse};
    }
    if (step.step < minStep)
        step = {minStep, minStep < 1 ? 1 / minStep : 0};
    return step;
}

double finite(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

}  // namespace

double tickStep(double low, double high, int count, double minStep)
{
    return stepOf(low, high, count, minStep).step;
}

Scale niceScale(double low, double high, int count, double minStep)
{
    low = finite(low);
    high = finite(high);
    if (high < low)
        std::swap(low, high);
    if (low == high) {
        if (high > 0)
            low = 0;
        else if (high < 0)
            high = 0;
        else
            high = 1;
    }
    // So large a range that the ticks could not be counted is kept as it is.
    constexpr double Largest = 1e15;
    low = std::max(low, -Largest);
    high = std::min(high, Largest);

    Step step{};
    double previous = 0;
    for (int tries = 0; tries < 10; ++tries) {
        step = stepOf(low, high, count, minStep);
        if (step.step == previous)
            break;
        low = step.times(std::floor(step.count(low)));
        high = step.times(std::ceil(step.count(high)));
        previous = step.step;
    }

    Scale scale;
    scale.low = low;
    scale.high = high;
    scale.step = step.step;
    const double first = std::round(step.count(low));
    const double last = std::round(step.count(high));
    for (double k = first; k <= last; ++k)
        scale.ticks.push_back(step.times(k));
    return scale;
}

std::string tickText(double value, double step)
{
    int decimals = 0;
    if (step > 0 && step < 1)
        decimals = std::min(15, int(std::ceil(-std::log10(step) - 1e-9)));
    if (std::abs(value) < step / 2 || value == 0)
        value = 0;  // never "-0"
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string yearText(int32_t year)
{
    const int64_t y = year;
    return y < 0 ? std::to_string(-y) + " BC" : std::to_string(y) + " AD";
}

double TurnMap::x(int32_t turn) const
{
    if (last == first)
        return x0;
    return x0 + (double(turn) - first) * (x1 - x0) / (double(last) - first);
}

int32_t TurnMap::turnAt(double x) const
{
    if (last <= first || x1 == x0 || !std::isfinite(x))
        return first;
    const double t = double(first) + (x - x0) * (double(last) - first) / (x1 - x0);
    return int32_t(std::clamp(std::round(t), double(first), double(last)));
}

std::vector<TurnTick> turnTicks(const TurnMap &map, std::span<const int32_t> years, int32_t pictureWidth,
                                const TextWidth &width, int32_t gap)
{
    const auto labelOf = [&](int32_t turn) {
        return turn >= 0 && size_t(turn) < years.size() ? yearText(years[size_t(turn)])
                                                        : "turn " + std::to_string(turn);
    };
    const int64_t first = std::min(map.first, map.last);
    const int64_t last = std::max(map.first, map.last);
    const int64_t span = last - first;
    gap = std::max(gap, int32_t(0));

    for (int64_t power = 1; power <= int64_t(1) << 40; power *= 10) {
        for (const int64_t factor : {1, 2, 5}) {
            const int64_t step = factor * power;
            // Turns that are multiples of step, from the first at or after first.
            const int64_t start = (first >= 0 ? (first + step - 1) / step : -((-first) / step)) * step;
            const int64_t count = start > last ? 0 : (last - start) / step + 1;
            // Each label takes a pixel at least, and a gap after it.
            if (count > 1 && count > int64_t(pictureWidth) / (int64_t(gap) + 1) + 1)
                continue;
            std::vector<TurnTick> ticks;
            bool fits = true;
            for (int64_t k = 0; k < count && fits; ++k) {
                const auto turn = int32_t(start + k * step);
                TurnTick tick{turn, labelOf(turn), map.x(turn), 0, 0};
                const int32_t w = std::max(width(tick.label), int32_t(0));
                if (w > pictureWidth)
                    return {};
                const double centred = std::round(tick.x - w / 2.0);
                tick.left = int32_t(std::clamp(centred, 0.0, double(pictureWidth - w)));
                tick.right = tick.left + w;
                if (!ticks.empty() && tick.left - ticks.back().right < gap)
                    fits = false;
                ticks.push_back(std::move(tick));
            }
            if (fits)
                return ticks;
            if (step > span)
                return {};
        }
    }
    return {};
}

}  // namespace axes
