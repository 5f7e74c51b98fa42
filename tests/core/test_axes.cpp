// The Histograph's axes, as tables: value steps and nice scales (d3-scale's
// own examples among them), their labels, the years, and the turn ticks for
// one turn, a real game's 553 and thousands, in wide and narrow pictures.
#include "core/axes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using axes::Scale;

TEST(Axes, StepIsOneTwoOrFiveTimesAPowerOfTen)
{
    struct Case {
        double low, high;
        int count;
        double minStep;
        double step;
    };
    const std::vector<Case> cases = {
        {0, 1, 10, 0, 0.1},
        {0, 10, 10, 0, 1},
        {0, 10, 5, 0, 2},
        {0, 100, 3, 0, 50},
        {0, 7, 10, 0, 0.5},
        {0, 1000, 10, 0, 100},
        {0, 1000, 4, 0, 200},
        {0, 2437, 6, 0, 500},
        {-1, 1, 10, 0, 0.2},
        {0, 0.003, 3, 0, 0.001},
        {0, 1e9, 5, 0, 2e8},
        {0, 14.14, 10, 0, 1},
        // The breaks lie at the geometric means: 1.414..., 3.162..., 7.071...
        {0, 14.15, 10, 0, 2},
        {0, 31.6, 10, 0, 2},
        {0, 31.7, 10, 0, 5},
        {0, 70.7, 10, 0, 5},
        {0, 70.8, 10, 0, 10},
        // Whole numbers never step by less than 1.
        {0, 3, 10, 1, 1},
        {0, 1, 10, 1, 1},
        {0, 30, 10, 1, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.low) + ".." + std::to_string(c.high) + " / " + std::to_string(c.count));
        EXPECT_DOUBLE_EQ(axes::tickStep(c.low, c.high, c.count, c.minStep), c.step);
    }
}

TEST(Axes, NiceScaleEndsOnStepsAndHoldsTheRange)
{
    struct Case {
        double low, high;
        int count;
        double minStep;
        Scale scale;
    };
    const std::vector<Case> cases = {
        // d3: scaleLinear().domain([0, 0.96]).nice() is [0, 1]; [1.1, 10.9] is [1, 11].
        {0, 0.96, 10, 0, {0, 1, 0.1, {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1}}},
        {1.1, 10.9, 10, 0, {1, 11, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}},
        {0, 2437, 5, 0, {0, 2500, 500, {0, 500, 1000, 1500, 2000, 2500}}},
        {0, 1001, 5, 0, {0, 1200, 200, {0, 200, 400, 600, 800, 1000, 1200}}},
        // A share never passes 100.
        {0, 100, 4, 0, {0, 100, 20, {0, 20, 40, 60, 80, 100}}},
        {0, 37.5, 4, 0, {0, 40, 10, {0, 10, 20, 30, 40}}},
        // Reversed bounds, negative values.
        {300, -120, 4, 0, {-200, 300, 100, {-200, -100, 0, 100, 200, 300}}},
        // One value, all zeros: a scale all the same.
        {0, 0, 5, 0, {0, 1, 0.2, {0, 0.2, 0.4, 0.6, 0.8, 1}}},
        {0, 0, 5, 1, {0, 1, 1, {0, 1}}},
        {7, 7, 5, 1, {0, 7, 1, {0, 1, 2, 3, 4, 5, 6, 7}}},
        {-3, -3, 3, 1, {-3, 0, 1, {-3, -2, -1, 0}}},
        // Small whole numbers keep a step of 1.
        {0, 3, 10, 1, {0, 3, 1, {0, 1, 2, 3}}},
        // Tenths are exact: 3 / 10, not 3 * 0.1.
        {0, 0.3, 3, 0, {0, 0.3, 0.1, {0, 0.1, 0.2, 0.3}}},
        // Nothing that is not a number.
        {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 5, 0, {0, 1, 0.2, {0, 0.2, 0.4, 0.6, 0.8, 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.low) + ".." + std::to_string(c.high));
        EXPECT_EQ(axes::niceScale(c.low, c.high, c.count, c.minStep), c.scale);
    }
}

// Whatever the range, the scale holds it, ends on whole steps and has about
// the ticks asked for.
TEST(Axes, NiceScaleForAnyRange)
{
    for (const double high : {1.0, 9.0, 10.0, 11.0, 99.0, 123.0, 999.0, 1001.0, 12345.0, 2147483647.0, 0.07, 0.5}) {
        for (const int count : {2, 3, 5, 8, 10}) {
            SCOPED_TRACE(std::to_string(high) + " / " + std::to_string(count));
            const Scale scale = axes::niceScale(0, high, count);
            EXPECT_LE(scale.low, 0);
            EXPECT_GE(scale.high, high);
            ASSERT_GE(scale.ticks.size(), 2u);
            EXPECT_EQ(scale.ticks.front(), scale.low);
            EXPECT_EQ(scale.ticks.back(), scale.high);
            EXPECT_LE(scale.ticks.size(), size_t(2 * count + 2));
            const double mantissa = scale.step / std::pow(10.0, std::floor(std::log10(scale.step)));
            EXPECT_TRUE(std::abs(mantissa - 1) < 1e-9 || std::abs(mantissa - 2) < 1e-9 || std::abs(mantissa - 5) < 1e-9)
                << scale.step;
        }
    }
}

TEST(Axes, TickTextHasTheDecimalsTheStepNeeds)
{
    struct Case {
        double value, step;
        const char *text;
    };
    const std::vector<Case> cases = {
        {0, 500, "0"},
        {1500, 500, "1500"},
        {-200, 200, "-200"},
        {0.3, 0.1, "0.3"},
        {0.25, 0.05, "0.25"},
        {1, 0.2, "1.0"},
        {2e9, 5e8, "2000000000"},
        {1e-17, 0.1, "0.0"},
        {-1e-17, 0.1, "0.0"},
        {20, 20, "20"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(axes::tickText(c.value, c.step), c.text) << c.value;
}

TEST(Axes, YearsAreBcOrAd)
{
    struct Case {
        int32_t year;
        const char *text;
    };
    for (const Case c : {Case{-4000, "4000 BC"}, Case{-10, "10 BC"}, Case{1, "1 AD"}, Case{10, "10 AD"},
                         Case{1230, "1230 AD"}, Case{2050, "2050 AD"}, Case{0, "0 AD"},
                         Case{INT32_MIN, "2147483648 BC"}})
        EXPECT_EQ(axes::yearText(c.year), c.text);
}

TEST(Axes, TurnMapAndItsInverse)
{
    const axes::TurnMap map{0, 552, 50, 1049};
    EXPECT_DOUBLE_EQ(map.x(0), 50);
    EXPECT_DOUBLE_EQ(map.x(552), 1049);
    for (int32_t turn = 0; turn <= 552; ++turn)
        EXPECT_EQ(map.turnAt(std::round(map.x(turn))), turn);
    EXPECT_EQ(map.turnAt(-1000), 0);
    EXPECT_EQ(map.turnAt(5000), 552);
    EXPECT_EQ(map.turnAt(std::numeric_limits<double>::quiet_NaN()), 0);

    const axes::TurnMap one{0, 0, 300, 300};
    EXPECT_DOUBLE_EQ(one.x(0), 300);
    EXPECT_EQ(one.turnAt(0), 0);
    EXPECT_EQ(one.turnAt(1000), 0);
}

// The game's calendar as the real saves keep it: 50 years a turn at first,
// then 40, 25, 20, 10, 5, 2 and 1, from 4000 BC; turns past its end hold on
// by a year each.
std::vector<int32_t> calendar(int32_t turns)
{
    std::vector<int32_t> years;
    int32_t year = -4000;
    for (int32_t t = 0; t < turns; ++t) {
        years.push_back(year);
        const int32_t step = t < 25 ? 50 : t < 50 ? 40
            : t < 100                             ? 25
            : t < 150                             ? 20
            : t < 200                             ? 10
            : t < 250                             ? 5
            : t < 300                             ? 2
                                                  : 1;
        year += step;
        if (year == 0)
            year = 1;
    }
    return years;
}

// A font of 7 pixels a character.
int32_t sevenEach(std::string_view text)
{
    return int32_t(text.size()) * 7;
}

struct TickCase {
    const char *what;
    int32_t turns;
    double x0, x1;
    int32_t width;
    int32_t step;  // the smallest that fits
};

const std::vector<TickCase> TickCases = {
    {"a real game at 1920", 553, 60, 1700, 1920, 50},
    {"a real game at 640", 553, 60, 520, 640, 100},
    {"a short game", 12, 60, 1700, 1920, 1},
    {"thousands of turns", 5000, 60, 1700, 1920, 200},
    {"thousands of turns, narrow", 5000, 10, 190, 200, 5000},
    {"two turns", 2, 0, 99, 100, 2},
};

class AxesTurnTicks : public testing::TestWithParam<TickCase> {};

TEST_P(AxesTurnTicks, SmallestRoundStepWhoseYearsDoNotCollide)
{
    const TickCase &c = GetParam();
    const std::vector<int32_t> years = calendar(c.turns);
    const axes::TurnMap map{0, c.turns - 1, c.x0, c.x1};
    constexpr int32_t Gap = 12;
    const std::vector<axes::TurnTick> ticks = axes::turnTicks(map, years, c.width, sevenEach, Gap);
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks.front().turn, 0);
    for (size_t i = 0; i < ticks.size(); ++i) {
        const axes::TurnTick &tick = ticks[i];
        EXPECT_EQ(tick.turn % c.step, 0);
        if (i > 0) {
            EXPECT_EQ(tick.turn - ticks[i - 1].turn, c.step);
            EXPECT_GE(tick.left - ticks[i - 1].right, Gap) << tick.label;
        }
        EXPECT_EQ(tick.label, axes::yearText(years[size_t(tick.turn)]));
        EXPECT_DOUBLE_EQ(tick.x, map.x(tick.turn));
        EXPECT_EQ(tick.right - tick.left, sevenEach(tick.label));
        EXPECT_GE(tick.left, 0);
        EXPECT_LE(tick.right, c.width);
    }
    // Every multiple of the step in the range is there.
    EXPECT_EQ(ticks.back().turn + c.step, (c.turns - 1) / c.step * c.step + c.step);

    // The round step below would collide somewhere.
    const std::vector<int32_t> steps = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000};
    const auto below = std::find(steps.begin(), steps.end(), c.step);
    ASSERT_NE(below, steps.end());
    if (below != steps.begin()) {
        const int32_t smaller = *(below - 1);
        bool collides = false;
        int32_t lastRight = -1000000;
        for (int32_t turn = 0; turn < c.turns; turn += smaller) {
            const int32_t w = sevenEach(axes::yearText(years[size_t(turn)]));
            const auto left = int32_t(std::clamp(std::round(map.x(turn) - w / 2.0), 0.0, double(c.width - w)));
            collides = collides || left - lastRight < Gap;
            lastRight = left + w;
        }
        EXPECT_TRUE(collides) << "step " << smaller << " would have fitted";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AxesTurnTicks, testing::ValuesIn(TickCases),
                         [](const testing::TestParamInfo<TickCase> &info) {
                             std::string name = info.param.what;
                             std::erase_if(name, [](char ch) { return !std::isalnum(uint8_t(ch)); });
                             return name;
                         });

TEST(Axes, OneTurnIsOneTick)
{
    const std::vector<int32_t> years = {-4000};
    const std::vector<axes::TurnTick> ticks = axes::turnTicks({0, 0, 400, 400}, years, 800, sevenEach, 12);
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks[0], (axes::TurnTick{0, "4000 BC", 400, 400 - 24, 400 - 24 + 49}));
}

// The gap asked for is the least room allowed: labels exactly that far
// apart fit, one pixel closer they do not.
TEST(Axes, GapIsTheLeastRoomBetweenLabels)
{
    const std::vector<int32_t> years = {-4000, -3950};  // 49 pixels each
    // The first label spans 76 to 125.
    std::vector<axes::TurnTick> ticks = axes::turnTicks({0, 1, 100.5, 161.5}, years, 1000, sevenEach, 12);
    ASSERT_EQ(ticks.size(), 2u);
    EXPECT_EQ(ticks[1].left - ticks[0].right, 12);
    ticks = axes::turnTicks({0, 1, 100.5, 160.5}, years, 1000, sevenEach, 12);
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks[0].turn, 0);
}

TEST(Axes, LabelsStayInsideThePicture)
{
    const std::vector<int32_t> years = calendar(3);
    // The first and last ticks sit on the picture's edges.
    const std::vector<axes::TurnTick> ticks = axes::turnTicks({0, 2, 0, 299}, years, 300, sevenEach, 12);
    ASSERT_EQ(ticks.size(), 3u);
    EXPECT_EQ(ticks[0].left, 0);
    EXPECT_EQ(ticks[2].right, 300);
    // A label wider than the picture: no ticks at all.
    EXPECT_TRUE(axes::turnTicks({0, 2, 0, 29}, years, 30, sevenEach, 12).empty());
}

TEST(Axes, TurnsPastTheYearsAreNamedByNumber)
{
    const std::vector<int32_t> years = {-4000, -3950};
    const std::vector<axes::TurnTick> ticks = axes::turnTicks({0, 3, 0, 999}, years, 1000, sevenEach, 12);
    ASSERT_EQ(ticks.size(), 4u);
    EXPECT_EQ(ticks[1].label, "3950 BC");
    EXPECT_EQ(ticks[2].label, "turn 2");
}

}  // namespace
