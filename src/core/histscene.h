// The Histograph's picture as a list of primitives that any renderer draws
// the same way: the window's canvas, the command line's PNG and the SVG
// writer. A scene is built from the model, the user's choice and the
// picture's size, with the text measures the renderer's font gives; it holds
// the static picture (axes, grid, lines, legend) apart from the overlay (the
// cursor and its read-out), so that a mouse move redraws the overlay alone,
// and the areas the window needs to answer the mouse.
//
// Coordinates are picture pixels, x to the right and y down from the top
// left. Every line is drawn as Windows' GDI draws a cosmetic pen: from its
// first point up to but not including its last, 1 pixel wide but for a
// civilization's (see Polyline).
#pragma once

#include "core/axes.h"
#include "core/histseries.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace histscene {

// 0x00BBGGRR, red in the low byte, as chart.h's colours.
using Colour = uint32_t;

struct Point {
    int32_t x, y;
    bool operator==(const Point &) const = default;
};

// left and top inside, right and bottom outside, as Windows' RECT.
struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;

    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const Rect &) const = default;
};

struct FillRect {
    Rect rect;
    Colour colour;
    bool operator==(const FillRect &) const = default;
};

// A 1-pixel line from from up to but not including to.
struct Line {
    Point from, to;
    Colour colour;
    bool operator==(const Line &) const = default;
};

enum class Align { Left,
                   Centre,
                   Right };

// A text whose top is at y and whose left edge, centre or right edge is at
// x, in the renderer's font; width and height are its measures.
struct Text {
    int32_t x, y;
    std::string text;  // UTF-8
    Colour colour;
    Align align = Align::Left;
    int32_t width = 0, height = 0;
    bool operator==(const Text &) const = default;
};

// Maps data (turn, value) to the picture: x = turn * scaleX + offsetX, y =
// value * scaleY + offsetY, in pixels whose centres lie at whole numbers.
struct Transform {
    double scaleX = 1, offsetX = 0, scaleY = 1, offsetY = 0;

    double x(double turn) const { return turn * scaleX + offsetX; }
    double y(double value) const { return value * scaleY + offsetY; }
    bool operator==(const Transform &) const = default;
};

// One civilization's line: its data and the pixels they fall on (each point
// rounded to the nearest pixel), drawn as MoveTo the first point and LineTo
// each next one, so that its last pixel is left out as GDI leaves it, and
// drawn so four times, moved by (0, 0), (1, 0), (0, 1) and (1, 1): a line 2
// pixels wide, whose colour can be told apart from its neighbours'. A line
// of one point draws nothing on its own: the scene puts a 3 x 3 square there
// as well.
struct Polyline {
    int32_t civ;
    std::string name;
    Colour colour;
    std::vector<int32_t> turns;
    std::vector<double> values;
    std::vector<Point> points;
    Transform transform;
    bool operator==(const Polyline &) const = default;
};

using Primitive = std::variant<FillRect, Line, Polyline, Text>;

// The renderer's font: the size a text takes.
struct TextSize {
    int32_t width = 0, height = 0;
};
using TextMeasure = std::function<TextSize(std::string_view)>;

// The colours around the lines; the window hands in its face colour.
struct Style {
    Colour face = 0xF0F0F0;  // the picture's background: Windows' face colour
    Colour text = 0x000000;
    Colour frame = 0x808080;   // the plot's frame and the ticks
    Colour grid = 0xD8D8D8;    // the value grid lines
    Colour hidden = 0xA0A0A0;  // a hidden civilization in the legend
    Colour cursor = 0x404040;
    Colour readOutFace = 0xFFFFFF;
};

struct LegendEntry {
    Rect rect;  // what a click on it means: hide or show civ
    int32_t civ;
    bool operator==(const LegendEntry &) const = default;
};

struct Scene {
    int32_t width = 0, height = 0;
    Style style;
    std::vector<Primitive> base;     // drawn first, on every paint
    std::vector<Primitive> overlay;  // the cursor and its read-out, drawn over base
    Rect plot;                       // the plot's inside: lines, cursor, read-out
    std::vector<LegendEntry> legend;
    Transform transform;              // data to picture, for every line
    axes::TurnMap turns{0, 0, 0, 0};  // the turn axis: x of a turn, turn at an x
    std::vector<int32_t> years;       // the year of each turn, as the model has them
    histseries::Measure measure = histseries::Measure::Score;
    bool share = false;
    bool empty = true;  // no history: the plot says NoHistoryText

    // The nearest turn to a pixel column, within the history's turns;
    // nothing when the history is empty.
    std::optional<int32_t> turnAt(int32_t x) const;
    // The civilization whose legend entry holds (x, y), if any.
    std::optional<int32_t> legendAt(int32_t x, int32_t y) const;
    // The civilizations' lines in base, in order.
    std::vector<const Polyline *> lines() const;
};

struct State {
    histseries::Choice choice;
    std::optional<int32_t> cursor;  // the turn under the cursor
};

// The whole picture of width x height pixels.
Scene buildScene(const histseries::Model &model, const State &state, int32_t width, int32_t height,
                 const TextMeasure &measure, const Style &style = {});

// The overlay for a cursor at turn (none: nothing), from the scene alone:
// what a mouse move recomputes. buildScene fills scene.overlay with it.
std::vector<Primitive> overlayOf(const Scene &scene, std::optional<int32_t> turn, const TextMeasure &measure);

// A value as the read-out and the axis show it: a whole number, a game score
// to one decimal, a share to one decimal and "%".
std::string readOutText(double value, histseries::Measure measure, bool share);

}  // namespace histscene
