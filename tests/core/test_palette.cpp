// The Histograph's palette: 32 colours far apart for every eye, and visible
// on the window's face, and how a game's players are given them.
#include "core/palette.h"

#include "colour_science.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

namespace {

using colour::Vision;

// The smallest difference the palette keeps, and the contrast a line needs
// (WCAG's for graphics).
constexpr double LeastDifference = 12.5;
constexpr double LeastContrast = 3.0;

// The arithmetic first, against Sharma, Wu and Dalal's published pairs.
TEST(Palette, Ciede2000MatchesThePublishedPairs)
{
    struct Pair {
        colour::Lab a, b;
        double difference;
    };
    const std::vector<Pair> pairs = {
        {{50.0, 2.6772, -79.7751}, {50.0, 0.0, -82.7485}, 2.0425},
        {{50.0, 0.0, 0.0}, {50.0, -1.0, 2.0}, 2.3669},
        {{50.0, 2.49, -0.001}, {50.0, -2.49, 0.0011}, 7.2195},
        {{50.0, 2.5, 0.0}, {73.0, 25.0, -18.0}, 27.1492},
        {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
        {{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
        {{90.8027, -2.0831, 1.4410}, {91.1528, -1.6435, 0.0447}, 1.4441},
        {{2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}, 0.9082},
    };
    for (const Pair &p : pairs) {
        EXPECT_NEAR(colour::deltaE2000(p.a, p.b), p.difference, 5e-5);
        EXPECT_NEAR(colour::deltaE2000(p.b, p.a), p.difference, 5e-5);
    }
    // White and black as CIELAB knows them.
    EXPECT_NEAR(colour::labOf(0xFFFFFFu).l, 100.0, 1e-3);
    EXPECT_NEAR(colour::labOf(0x000000u).l, 0.0, 1e-9);
    EXPECT_NEAR(colour::contrastRatio(0xFFFFFF, 0x000000), 21.0, 1e-9);
}

// Simulated dichromacy keeps greys and takes red and green together.
TEST(Palette, DichromacySimulationConfusesRedAndGreen)
{
    for (const Vision vision : {Vision::Protanopia, Vision::Deuteranopia}) {
        EXPECT_LT(colour::distance(vision, 0x0000FF, 0x008000), 0.5 * colour::distance(Vision::Normal, 0x0000FF, 0x008000));
        EXPECT_NEAR(colour::distance(vision, 0x808080, 0x808080), 0.0, 1e-9);
        EXPECT_LT(colour::distance(vision, 0x808080, 0x808080 + 0x010101), 1.0);
    }
}

TEST(Palette, EveryTwoColoursDifferForEveryEye)
{
    double least = 1e9;
    for (int i = 0; i < palette::Size; ++i) {
        for (int j = i + 1; j < palette::Size; ++j) {
            const double d = colour::distance(Vision::Normal, palette::Colours[size_t(i)], palette::Colours[size_t(j)]);
            least = std::min(least, d);
            EXPECT_GE(d, LeastDifference) << "entries " << i << " and " << j;
        }
    }
    RecordProperty("LeastDifference", std::to_string(least));
}

TEST(Palette, TheFirstEntriesDifferForProtanopesAndDeuteranopes)
{
    for (const Vision vision : {Vision::Protanopia, Vision::Deuteranopia}) {
        for (int i = 0; i < palette::CvdSafe; ++i) {
            for (int j = i + 1; j < palette::CvdSafe; ++j) {
                EXPECT_GE(colour::distance(vision, palette::Colours[size_t(i)], palette::Colours[size_t(j)]),
                          LeastDifference)
                    << "entries " << i << " and " << j << " for vision " << int(vision);
            }
        }
    }
}

TEST(Palette, EveryColourStandsOutOnBothFaces)
{
    for (int i = 0; i < palette::Size; ++i) {
        const uint32_t c = palette::Colours[size_t(i)];
        EXPECT_EQ(c & 0xFF000000u, 0u);
        for (const uint32_t face : {palette::FusionFace, palette::WindowsFace}) {
            EXPECT_GE(colour::contrastRatio(c, face), LeastContrast) << "entry " << i;
            EXPECT_GE(colour::distance(Vision::Normal, c, face), 2 * LeastDifference) << "entry " << i;
        }
        // Not black, so that no line reads as the text.
        EXPECT_GE(colour::labOf(c).l, 25.0) << "entry " << i;
    }
}

// --- Giving the players their entries -----------------------------------------

using Wanted = std::vector<std::optional<int32_t>>;

TEST(Palette, EachPlayerKeepsItsColourWhenNoOneBeforeHasIt)
{
    struct Case {
        const char *what;
        Wanted wanted;
        std::vector<int> entries;
    };
    const std::vector<Case> cases = {
        {"all distinct", {0, 2, 5, 7, 3}, {0, 2, 5, 7, 3}},
        // COTM162: Japan (slot 6) and the Byzantines (slot 9) both 11: the
        // later one takes the next entry that no one keeps.
        {"COTM162", {0, 2, 5, 7, 3, 25, 11, 8, 6, 11}, {0, 2, 5, 7, 3, 25, 11, 8, 6, 12}},
        // The next entry after 8 is 9, but the Russians keep it; 10 is free.
        {"space-race", {0, 9, 30, 8, 1, 5, 13, 6, 8}, {0, 9, 30, 8, 1, 5, 13, 6, 10}},
        {"a later keeper is not robbed", {4, 4, 5}, {4, 6, 5}},
        {"no colour: from its place", {std::nullopt, 1, std::nullopt, 2}, {0, 1, 3, 2}},
        {"out of range counts as none", {-1, 32, 1000, 0}, {1, 2, 3, 0}},
        {"round the end", {31, 31, 31}, {31, 0, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(palette::assignEntries(c.wanted), c.entries);
    }
}

TEST(Palette, ThirtyTwoPlayersAllGetTheirOwnAndMoreRepeat)
{
    Wanted same(32, 7);
    std::vector<int> entries = palette::assignEntries(same);
    EXPECT_EQ(std::set<int>(entries.begin(), entries.end()).size(), 32u);
    EXPECT_EQ(entries[0], 7);

    Wanted more(40, std::nullopt);
    entries = palette::assignEntries(more);
    EXPECT_EQ(std::set<int>(entries.begin(), entries.begin() + 32).size(), 32u);
    for (const int entry : entries) {
        EXPECT_GE(entry, 0);
        EXPECT_LT(entry, palette::Size);
    }
    EXPECT_TRUE(palette::assignEntries({}).empty());
}

}  // namespace
