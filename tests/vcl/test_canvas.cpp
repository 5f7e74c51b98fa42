// The canvas's lines: Windows' cosmetic line, pixel for pixel, however far
// away its ends are.
#include "support/gdi_line.h"

#include "vcl/graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>

using namespace vcl;

namespace {

constexpr TPixel Paper = ColorToPixel(clWhite);
constexpr TColor Ink = 0x0000FF;

using PixelSet = std::set<std::pair<int, int>>;

// Scans every pixel row by row and gathers those equal to the ink's pixel value; a set makes the
// comparison ignore drawing order.
PixelSet inked(const TSurface &surface)
{
    PixelSet pixels;
    for (int y = 0; y < surface.Height(); ++y)
        for (int x = 0; x < surface.Width(); ++x)
            if (surface.Pixel(x, y) == ColorToPixel(Ink))
                pixels.insert({x, y});
    return pixels;
}

// Starts from a surface filled with paper, so after one line only that line's pixels match the
// ink.
PixelSet drawn(int width, int height, TPoint from, TPoint to)
{
    TSurface surface(width, height, Paper);
    TCanvas canvas(&surface);
    canvas.Pen->Color = Ink;
    canvas.MoveTo(from.X, from.Y);
    canvas.LineTo(to.X, to.Y);
    // LineTo must leave the pen at the far end even when the line is empty or falls wholly off the
    // surface.
    EXPECT_EQ(canvas.PenPos(), to);
    return inked(surface);
}

// The rule's pixels that fall on a width × height surface.
PixelSet expected(int width, int height, TPoint from, TPoint to)
{
    PixelSet pixels;
    // Only the pixels on the surface are kept, and each is narrowed to int after the bounds check,
    // so the narrowing stays in range.
    for (const gdi::Pixel &p : gdi::linePixels(from.X, from.Y, to.X, to.Y))
        if (p.x >= 0 && p.x < width && p.y >= 0 && p.y < height)
            pixels.insert({int(p.x), int(p.y)});
    return pixels;
}

// The cases also show that the end point is never lit ("one pixel" lights only its start), that a
// zero-length line lights nothing, and that ends two billion pixels away are clipped to the 10 ×
// 10 surface.
TEST(Canvas, LinesAreDrawnAsWindowsDrawsThem)
{
    // Every tie lands on the left or the top pixel, whatever the direction.
    struct Case {
        const char *name;
        TPoint from, to;
        PixelSet pixels;
    } cases[] = {
        {"shallow tie, right and down", {3, 3}, {5, 4}, {{3, 3}, {4, 3}}},
        {"shallow tie, left and up", {5, 4}, {3, 3}, {{5, 4}, {4, 3}}},
        {"shallow tie, right and up", {3, 4}, {5, 3}, {{3, 4}, {4, 3}}},
        {"shallow tie, left and down", {5, 3}, {3, 4}, {{5, 3}, {4, 3}}},
        {"steep tie, down and right", {3, 3}, {4, 5}, {{3, 3}, {3, 4}}},
        {"steep tie, up and left", {4, 5}, {3, 3}, {{4, 5}, {3, 4}}},
        {"steep tie, down and left", {4, 3}, {3, 5}, {{4, 3}, {3, 4}}},
        {"steep tie, up and right", {3, 5}, {4, 3}, {{3, 5}, {3, 4}}},
        {"steep, no tie", {2, 0}, {4, 6}, {{2, 0}, {2, 1}, {3, 2}, {3, 3}, {3, 4}, {4, 5}}},
        {"shallow, no tie", {0, 2}, {6, 4}, {{0, 2}, {1, 2}, {2, 3}, {3, 3}, {4, 3}, {5, 4}}},
        {"diagonal", {1, 1}, {4, 4}, {{1, 1}, {2, 2}, {3, 3}}},
        {"horizontal, leftwards", {6, 2}, {3, 2}, {{6, 2}, {5, 2}, {4, 2}}},
        {"vertical, upwards", {2, 6}, {2, 3}, {{2, 6}, {2, 5}, {2, 4}}},
        {"one pixel", {5, 5}, {6, 5}, {{5, 5}}},
        {"one pixel, a step aside", {5, 5}, {6, 6}, {{5, 5}}},
        {"no length", {4, 4}, {4, 4}, {}},
        {"from far off to the middle", {-2000000000, -2000000000}, {5, 5}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}},
        {"far off both ends", {-2000000000, 5}, {2000000000, 5}, {{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}, {8, 5}, {9, 5}}},
        {"outside altogether", {20, 20}, {40, 30}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(drawn(10, 10, c.from, c.to), c.pixels) << c.name;
}

TEST(Canvas, EveryLineLightsThePixelsOfTheRule)
{
    // Lines within reach of a small surface, across it and beyond its edges,
    // in every direction; the rule's pixels are walked one by one.
    std::mt19937 random(20261213);
    // random() % (2·reach + 1) gives 0 to 2·reach, so reach 40 yields coordinates from −40 to 40.
    const auto coordinate = [&](int reach) { return int(random() % unsigned(2 * reach + 1)) - reach; };
    for (int line = 0; line < 5000; ++line) {
        // Every third line reaches far past the 37 × 23 surface, so its ends are usually off it.
        const int reach = line % 3 == 0 ? 2000 : 40;
        const TPoint from{coordinate(reach), coordinate(reach)};
        const TPoint to{coordinate(reach), coordinate(reach)};
        ASSERT_EQ(drawn(37, 23, from, to), expected(37, 23, from, to))
            << "(" << from.X << ", " << from.Y << ") to (" << to.X << ", " << to.Y << ")";
    }
}

TEST(Canvas, AFarEndLandsOnTheSamePixelsAsTheWholeWalk)
{
    // The walk starts at the surface's edge; the offset it starts from must
    // be the one that stepping all the way from the far end would reach.
    struct Case {
        TPoint from, to;
    } cases[] = {
        {{-1000003, -3000001}, {17, 11}},
        {{2000000000, -7}, {-2000000000, 13}},
        {{11, -2147483647}, {12, 2147483647}},
        {{-2147483647, 2147483647}, {2147483647, -2147483647}},
    };
    for (const Case &c : cases) {
        // Only the steps on the surface matter; the rule gives them directly.
        PixelSet rule;
        // The differences are widened first, since −2147483647 to 2147483647 is 4294967294 and
        // overflows int.
        const int64_t dx = int64_t(c.to.X) - c.from.X, dy = int64_t(c.to.Y) - c.from.Y;
        // A tie such as |dx| = |dy| steps along x.
        const bool xMajor = std::llabs(dx) >= std::llabs(dy);
        const int64_t n = xMajor ? std::llabs(dx) : std::llabs(dy);
        const int64_t sign = (xMajor ? dx : dy) > 0 ? 1 : -1;
        const int64_t start = xMajor ? c.from.X : c.from.Y;
        // Only major coordinates 0 to 29 across, or 0 to 19 down, can land on the 30 × 20 surface.
        for (int64_t major = 0; major < (xMajor ? 30 : 20); ++major) {
            // i counts steps from the start; in the first case y is major with start −3000001, so
            // row 0 is step 3000001.
            const int64_t i = (major - start) * sign;
            // Steps before the start are skipped, and so is step n, because the end point is never
            // drawn.
            if (i < 0 || i >= n)
                continue;
            // 2·i·dMinor fits 128 bits only: i and dMinor stay below 2^33.
            const __int128 numerator = __int128(2) * i * (xMajor ? dy : dx) + n - 1;
            __int128 q = numerator / (2 * n);
            // Division truncates toward zero, so a negative inexact quotient is moved down to the
            // floor: −1 / 4 becomes −1, not 0.
            if (numerator % (2 * n) != 0 && numerator < 0)
                --q;
            const int64_t minor = (xMajor ? c.from.Y : c.from.X) + int64_t(q);
            const int64_t x = xMajor ? major : minor, y = xMajor ? minor : major;
            // Only pixels that fall on the 30 × 20 surface are kept.
            if (x >= 0 && x < 30 && y >= 0 && y < 20)
                rule.insert({int(x), int(y)});
        }
        EXPECT_EQ(drawn(30, 20, c.from, c.to), rule) << c.from.X << ", " << c.from.Y;
    }
}

TEST(Surface, GrowingKeepsThePictureAndFillsTheRest)
{
    TSurface surface(2, 2, ColorToPixel(clBlack));
    surface.SetPixel(1, 1, ColorToPixel(Ink));
    // Shrinking to one row drops the inked pixel at (1, 1), so growing back in height fills that
    // spot with paper and does not restore the ink.
    surface.Resize(3, 1, Paper);
    EXPECT_EQ(surface.Width(), 3);
    EXPECT_EQ(surface.Height(), 1);
    EXPECT_EQ(surface.Pixel(0, 0), ColorToPixel(clBlack));
    EXPECT_EQ(surface.Pixel(2, 0), Paper);
    surface.Resize(3, 2, Paper);
    EXPECT_EQ(surface.Pixel(1, 1), Paper);
}

TEST(Colours, AColourIsRedInTheLowByteAndAPixelBlueInTheLowByte)
{
    // A colour keeps red in its low byte; a pixel is 0xAARRGGBB with alpha FF, so 0x123456 becomes
    // 0xFF563412.
    EXPECT_EQ(ColorToPixel(0x0000FF), 0xFFFF0000u);
    EXPECT_EQ(ColorToPixel(0x123456), 0xFF563412u);
    EXPECT_EQ(PixelToColor(0xFF563412u), 0x123456);
}

} // namespace
