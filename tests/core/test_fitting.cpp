// The scale that fits: the maximum score chosen for saves opened without one,
// from the means the curve plots.
#include "core/chart.h"
#include "core/savefile.h"
#include "core/scorehistory.h"

#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// A table whose slots 1, 2, ... hold the values, then zeros.
chart::ScoreTable slots(std::initializer_list<int32_t> values)
{
    chart::ScoreTable table{};
    int i = 1;
    for (int32_t value : values)
        table[size_t(i++)] = value;
    return table;
}

chart::ScoreTable filled(int32_t value)
{
    chart::ScoreTable table;
    table.fill(value);
    return table;
}

TEST(FittingMaxScore, IsTheNextWholeThousandAtOrAboveTheHighestMean)
{
    struct Case {
        const char *name;
        std::vector<chart::ScoreTable> tables;
        int32_t expected;
    } cases[] = {
        {"no tables", {}, 1000},
        {"all zeros: highest mean 0", {chart::ScoreTable{}}, 1000},
        {"every mean negative", {filled(-2500)}, 1000},
        {"highest mean 1", {slots({1})}, 1000},
        {"highest mean exactly 1000", {slots({1000})}, 1000},
        {"highest mean exactly 3000", {filled(3000)}, 3000},
        {"a mean just past 3000", {slots({3000, 3001})}, 4000},  // 3000.5
        {"a mean of 2999.5", {slots({2999, 3000})}, 3000},
        // The mean peaks at entry 2 and falls after; the peak counts.
        {"peak in the middle", {slots({0, 10000, 0, 0})}, 5000},
        // Zeros among the first 19 entries are drawn and pull the mean down.
        {"a zero at entry 1", {slots({0, 4000})}, 2000},
        // Entry 20 holds 0, so the curve ends at 19: entry 21 is not drawn.
        {"past the end of the curve", [] {
             chart::ScoreTable t = slots({});
             for (int i = 1; i <= 19; ++i)
                 t[size_t(i)] = 900;
             t[21] = 2000000;
             return std::vector<chart::ScoreTable>{t};
         }(),
         1000},
        {"slot 0 is never read", [] {
             chart::ScoreTable t{};
             t[0] = 50000;
             return std::vector<chart::ScoreTable>{t};
         }(),
         1000},
        {"the highest of several saves", {slots({1500}), filled(-5), slots({700, 9000})}, 5000},
        {"the largest multiple of 1000 that fits", {filled(2147483000)}, 2147483000},
        {"a mean past it", {filled(INT32_MAX)}, 2147483000},
    };
    for (const Case &c : cases)
        EXPECT_EQ(chart::fittingMaxScore(c.tables), c.expected) << c.name;
}

TEST(FittingMaxScore, TheHighestPointIsInsideThePlotAndWouldNotBeOneStepLower)
{
    // What "fits" means on screen, at the designed plot height of 456.
    for (int32_t value : {1, 999, 1000, 1001, 7125, 123456}) {
        const chart::ScoreTable table = filled(value);
        const int32_t max = chart::fittingMaxScore({&table, 1});
        EXPECT_GE(chart::meanY(double(value), 456, max), chart::PlotTop) << value;
        if (max > chart::FittingStep) {
            EXPECT_LT(chart::meanY(double(value), 456, max - chart::FittingStep), chart::PlotTop) << value;
        }
    }
}

// The real saves: their highest plotted means, worked out from their
// history sections by hand, are 1136.24 (COTM162), 1673.74 (COTM163),
// 168.16 (unc-test) and 591.95 (space race).
TEST(FittingMaxScore, RealSaves)
{
    const std::string saves = VANTOREL_TEST_DATA "/saves/";
    auto tableOf = [&](const char *name) {
        const save::SaveImage image = save::openSaveImage(saves + name);
        chart::ScoreTable table{};
        EXPECT_TRUE(image.looksLikeSave()) << name;
        const auto section = history::readScoreSection(image.bytes.data(), image.bytes.size());
        EXPECT_TRUE(section) << name;
        if (section)
            history::fillScoreTable(*section, table);
        return table;
    };
    const chart::ScoreTable cotm162 = tableOf("COTM162_C3C122_01.SAV");
    const chart::ScoreTable cotm163 = tableOf("COTM163_C3C122_01.SAV");
    const chart::ScoreTable unc = tableOf("unc-test.sav");
    const chart::ScoreTable space = tableOf("space-race-victory.SAV");
    struct Case {
        const char *name;
        std::vector<chart::ScoreTable> tables;
        int32_t expected;
    } cases[] = {
        {"COTM162", {cotm162}, 2000},
        {"COTM163", {cotm163}, 2000},
        {"unc-test", {unc}, 1000},
        {"space race", {space}, 1000},
        {"both COTM", {cotm162, cotm163}, 2000},
        {"unc-test and space race", {unc, space}, 1000},
    };
    for (const Case &c : cases)
        EXPECT_EQ(chart::fittingMaxScore(c.tables), c.expected) << c.name;
}

} // namespace
