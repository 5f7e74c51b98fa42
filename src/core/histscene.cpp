// Lays out the Histograph: a title row at the top, the plot with its value
// labels on the left and its year labels below, and the legend on the right,
// in as many columns as the plot's height needs.
#include "core/histscene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace histscene {

namespace {

// Sizes in picture pixels. Margin is the room kept clear at each edge of the picture, before the
// title and beside the value labels and legend.
constexpr int32_t Margin = 8;
constexpr int32_t TickLength = 4;
constexpr int32_t LabelGap = 6;    // between a label and what it labels
constexpr int32_t YearGap = 12;    // the least room between two year labels
constexpr int32_t LegendGap = 12;  // between the plot and the legend, and its columns
constexpr int32_t SwatchWidth = 16;
constexpr int32_t SwatchGap = 4;
constexpr int32_t ReadOutPad = 4;
constexpr std::string_view HumanMark = " (human)";

// Rounds to the nearest pixel, whose centres lie at whole numbers. Clamping first keeps the
// conversion to int32_t in range: 3e12 becomes 1e9.
int32_t roundPixel(double value)
{
    // Far outside any picture, a point is as good as clipped.
    return int32_t(std::clamp(std::round(value), -1e9, 1e9));
}

// The text is measured once, here, so the layout and every renderer use the same width and height.
Text textAt(int32_t x, int32_t y, std::string text, Colour colour, Align align, const TextMeasure &measure)
{
    const TextSize size = measure(text);
    return Text{x, y, std::move(text), colour, align, size.width, size.height};
}

// The four sides of the frame just outside rect.
void frame(std::vector<Primitive> &out, const Rect &rect, Colour colour)
{
    // Line leaves out its last point, so the ends go one pixel further to draw the corners. For
    // rect {10, 20, 50, 60} the top edge runs from (9, 19) up to but not including (51, 19),
    // covering x 9 to 50.
    const int32_t l = rect.left - 1, t = rect.top - 1, r = rect.right, b = rect.bottom;
    out.push_back(Line{{l, t}, {r + 1, t}, colour});
    out.push_back(Line{{l, b}, {r + 1, b}, colour});
    out.push_back(Line{{l, t}, {l, b + 1}, colour});
    out.push_back(Line{{r, t}, {r, b + 1}, colour});
}

std::string legendName(const histseries::Civ &civ)
{
    return civ.human ? civ.name + std::string(HumanMark) : civ.name;
}

}  // namespace

// The check is needed because an empty scene still holds turns {0, 0, 0, 0}, which would answer
// turn 0.
std::optional<int32_t> Scene::turnAt(int32_t x) const
{
    if (empty)
        return std::nullopt;
    return turns.turnAt(x);
}

// Entries never overlap: rects are columnWidth wide with LegendGap between columns. A click in a
// gap finds nothing.
std::optional<int32_t> Scene::legendAt(int32_t x, int32_t y) const
{
    for (const LegendEntry &entry : legend)
        if (entry.rect.contains(x, y))
            return entry.civ;
    return std::nullopt;
}

// The pointers point into base and stay valid only while base is not changed.
std::vector<const Polyline *> Scene::lines() const
{
    std::vector<const Polyline *> found;
    for (const Primitive &primitive : base)
        if (const auto *line = std::get_if<Polyline>(&primitive))
            found.push_back(line);
    return found;
}

// A share wins over the measure. 12.345 as a share gives "12.3%", and a game score of 41.26 gives
// "41.3".
std::string readOutText(double value, histseries::Measure measure, bool share)
{
    char text[64];
    if (share) {
        std::snprintf(text, sizeof text, "%.1f%%", value);
        return text;
    }
    if (histseries::wholeNumbers(measure))
        return histseries::valueText(value);
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

Scene buildScene(const histseries::Model &model, const State &state, int32_t width, int32_t height,
                 const TextMeasure &measure, const Style &style)
{
    Scene scene;
    // Negative sizes become 0, so the background rect and the layout below never start from a
    // negative size.
    scene.width = std::max(width, int32_t(0));
    scene.height = std::max(height, int32_t(0));
    scene.style = style;
    scene.years = model.years;
    scene.measure = state.choice.measure;
    scene.share = state.choice.share;
    scene.empty = model.empty();
    std::vector<Primitive> &out = scene.base;
    out.push_back(FillRect{{0, 0, scene.width, scene.height}, style.face});

    // "Ag" spans ascender and descender. The minimum of 1 keeps later divisions by lineHeight from
    // dividing by zero.
    const int32_t lineHeight = std::max(measure("Ag").height, int32_t(1));
    std::string title(histseries::measureName(state.choice.measure));
    if (state.choice.share)
        title += ", share of the total (%)";
    out.push_back(textAt(Margin, Margin, title, style.text, Align::Left, measure));

    const int32_t plotTop = Margin + lineHeight + LabelGap;
    // The room below the plot holds the bottom frame line, a tick, a gap and one line of year
    // labels. The max keeps plotHeight from going negative in a tiny picture.
    const int32_t plotBottom = std::max(plotTop, scene.height - Margin - lineHeight - TickLength - 2);
    const int32_t plotHeight = plotBottom - plotTop;

    if (scene.empty) {
        // The plot is at least one pixel wide and tall. The early return leaves the legend,
        // transform and overlay at their defaults.
        scene.plot = {Margin + 1, plotTop, std::max(Margin + 2, scene.width - Margin - 1), std::max(plotBottom, plotTop + 1)};
        frame(out, scene.plot, style.frame);
        out.push_back(textAt(scene.plot.left + scene.plot.width() / 2,
                             scene.plot.top + (scene.plot.height() - lineHeight) / 2,
                             std::string(histseries::NoHistoryText), style.text, Align::Centre, measure));
        return scene;
    }

    // The legend: every civilization listed, hidden ones greyed, in columns
    // of the plot's height.
    struct Entry {
        const histseries::Civ *civ;
        Text text;
    };
    // Names are measured before anything is placed, because the widest sets the column width, that
    // sets legendWidth, and that sets plotRight.
    std::vector<Entry> entries;
    int32_t nameWidth = 0;
    for (const histseries::Civ &civ : model.civs) {
        if (!histseries::listed(civ, state.choice))
            continue;
        const bool hidden = !histseries::shown(civ, state.choice);
        Entry entry{&civ, textAt(0, 0, legendName(civ), hidden ? style.hidden : civ.colour, Align::Left, measure)};
        nameWidth = std::max(nameWidth, entry.text.width);
        entries.push_back(std::move(entry));
    }
    const int32_t entryHeight = lineHeight + 2;
    // Columns come from a rounded-up division. With plotHeight 200 and lineHeight 14, entryHeight
    // is 16, so 12 fit per column, and 30 entries need 3 columns: legendWidth is 3 * columnWidth +
    // 2 * 12.
    const int32_t perColumn = std::max(plotHeight / entryHeight, int32_t(1));
    const auto columns = int32_t((entries.size() + size_t(perColumn) - 1) / size_t(perColumn));
    const int32_t columnWidth = SwatchWidth + SwatchGap + nameWidth;
    const int32_t legendWidth = columns > 0 ? columns * columnWidth + (columns - 1) * LegendGap : 0;

    // The value scale, from 0 (or below) to the highest value shown.
    const std::vector<histseries::Line> lines = histseries::linesOf(model, state.choice);
    // Both start at 0, so the scale always takes in 0; negative values only stretch it downwards.
    double low = 0, high = 0;
    for (const histseries::Line &line : lines) {
        for (const double value : line.values) {
            low = std::min(low, value);
            high = std::max(high, value);
        }
    }
    // Asks for about one tick per three text lines, from 2 to 10. A plot 300 high with lineHeight
    // 14 asks for 7.
    const int count = std::clamp(plotHeight / std::max(3 * lineHeight, int32_t(1)), 2, 10);
    // A minimum step of 1 keeps ticks on whole numbers for counted measures. Game scores and
    // shares may take fractional steps.
    const double minStep = histseries::wholeNumbers(state.choice.measure) && !state.choice.share ? 1 : 0;
    const axes::Scale scale = axes::niceScale(low, high, count, minStep);
    std::vector<std::string> tickTexts;
    int32_t labelWidth = 0;
    for (const double tick : scale.ticks) {
        tickTexts.push_back(axes::tickText(tick, scale.step));
        labelWidth = std::max(labelWidth, measure(tickTexts.back()).width);
    }

    // The + 1 leaves the column at plot.left - 1 for the frame's left side.
    const int32_t plotLeft = Margin + labelWidth + LabelGap + 1;
    const int32_t plotRight =
        std::max(plotLeft + 1, scene.width - Margin - 1 - (legendWidth > 0 ? legendWidth + LegendGap : 0));
    scene.plot = {plotLeft, plotTop, plotRight, std::max(plotBottom, plotTop + 1)};
    const Rect &plot = scene.plot;

    // Data to pixels.
    const int32_t firstTurn = 0;
    const int32_t lastTurn = std::max(int32_t(model.years.size()) - 1, int32_t(0));
    Transform &transform = scene.transform;
    // The first turn lands on plot.left and the last on plot.right - 1. With a plot 401 wide and
    // 101 turns, scaleX is 4. A single turn sits in the middle.
    if (lastTurn > firstTurn) {
        transform.scaleX = double(plot.width() - 1) / (lastTurn - firstTurn);
        transform.offsetX = plot.left - firstTurn * transform.scaleX;
    } else {
        transform.scaleX = 0;
        transform.offsetX = plot.left + (plot.width() - 1) / 2;
    }
    // The factor is negative because y grows downwards: scale.low lands on the bottom pixel row
    // and scale.high on the top.
    transform.scaleY = -double(plot.height() - 1) / (scale.high - scale.low);
    transform.offsetY = plot.bottom - 1 - scale.low * transform.scaleY;
    scene.turns = {firstTurn, lastTurn, transform.x(firstTurn), transform.x(lastTurn)};

    // Grid and value labels.
    for (size_t i = 0; i < scale.ticks.size(); ++i) {
        const int32_t y = roundPixel(transform.y(scale.ticks[i]));
        out.push_back(Line{{plot.left, y}, {plot.right, y}, style.grid});
        // The label's right edge sits LabelGap left of the frame, centred vertically on its grid
        // line.
        out.push_back(textAt(plot.left - 1 - LabelGap, y - lineHeight / 2, tickTexts[i], style.text, Align::Right,
                             measure));
    }
    frame(out, plot, style.frame);

    // Turns, labelled with their years.
    const auto widthOf = [&](std::string_view text) { return measure(text).width; };
    for (const axes::TurnTick &tick : axes::turnTicks(scene.turns, model.years, scene.width, widthOf, YearGap)) {
        const int32_t x = roundPixel(tick.x);
        // The tick starts below the bottom frame line, which is drawn at plot.bottom.
        out.push_back(Line{{x, plot.bottom + 1}, {x, plot.bottom + 1 + TickLength}, style.frame});
        out.push_back(textAt(tick.left, plot.bottom + 1 + TickLength + 1, tick.label, style.text, Align::Left, measure));
    }

    // The lines.
    for (const histseries::Line &line : lines) {
        const histseries::Civ &civ = model.civs[line.civ];
        // The polyline keeps its data and the transform beside the pixels, so the SVG can be
        // written from the data while raster renderers use points.
        Polyline polyline{civ.civ, civ.name, civ.colour, line.turns, line.values, {}, transform};
        polyline.points.reserve(line.turns.size());
        for (size_t k = 0; k < line.turns.size(); ++k)
            polyline.points.push_back({roundPixel(transform.x(line.turns[k])), roundPixel(transform.y(line.values[k]))});
        // A lone point gets a 3 x 3 square centred on it, drawn before the polyline.
        if (polyline.points.size() == 1) {
            const Point p = polyline.points.front();
            out.push_back(FillRect{{p.x - 1, p.y - 1, p.x + 2, p.y + 2}, civ.colour});
        }
        out.push_back(std::move(polyline));
    }

    // The legend, right of the plot, top down and then the next column.
    const int32_t legendLeft = plot.right + 1 + LegendGap;
    for (size_t i = 0; i < entries.size(); ++i) {
        // Entries fill each column top down before the next column starts, in the order of
        // model.civs.
        const auto column = int32_t(i / size_t(perColumn));
        const auto row = int32_t(i % size_t(perColumn));
        const int32_t x = legendLeft + column * (columnWidth + LegendGap);
        const int32_t y = plot.top + row * entryHeight;
        const bool hidden = !histseries::shown(*entries[i].civ, state.choice);
        const int32_t middle = y + entryHeight / 2;
        out.push_back(FillRect{{x, middle - 1, x + SwatchWidth, middle + 2},
                               hidden ? style.hidden : entries[i].civ->colour});
        Text text = std::move(entries[i].text);
        text.x = x + SwatchWidth + SwatchGap;
        text.y = y + 1;
        out.push_back(std::move(text));
        // The click area covers the swatch and the whole column width. It holds the civilization's
        // number, not its place in the list.
        scene.legend.push_back({{x, y, x + columnWidth, y + entryHeight}, entries[i].civ->civ});
    }

    // The first overlay is computed from the finished scene, just as a mouse move later recomputes
    // it.
    scene.overlay = overlayOf(scene, state.cursor, measure);
    return scene;
}

std::vector<Primitive> overlayOf(const Scene &scene, std::optional<int32_t> turn, const TextMeasure &measure)
{
    std::vector<Primitive> out;
    // Nothing is drawn for an empty scene, no cursor, or a turn outside the axis.
    if (scene.empty || !turn || *turn < scene.turns.first || *turn > scene.turns.last)
        return out;
    const Style &style = scene.style;
    const Rect &plot = scene.plot;
    const int32_t x = roundPixel(scene.turns.x(*turn));
    out.push_back(Line{{x, plot.top}, {x, plot.bottom}, style.cursor});

    // Every shown civilization listed at that turn, highest first.
    struct Value {
        double value;
        int32_t civ;
        const Polyline *line;
    };
    std::vector<Value> values;
    for (const Primitive &primitive : scene.base) {
        const auto *line = std::get_if<Polyline>(&primitive);
        if (!line)
            continue;
        // The binary search relies on each line's turns ascending. A line with no row at this turn
        // is left out.
        const auto at = std::lower_bound(line->turns.begin(), line->turns.end(), *turn);
        if (at != line->turns.end() && *at == *turn)
            values.push_back({line->values[size_t(at - line->turns.begin())], line->civ, line});
    }
    // Equal values fall back to the civilization number, so the order does not depend on the order
    // of base.
    std::sort(values.begin(), values.end(), [](const Value &a, const Value &b) {
        return a.value != b.value ? a.value > b.value : a.civ < b.civ;
    });

    const int32_t lineHeight = std::max(measure("Ag").height, int32_t(1));
    // The year is given only when the turn indexes the model's years; otherwise only the turn is
    // shown.
    const std::optional<int32_t> year =
        *turn >= 0 && size_t(*turn) < scene.years.size() ? std::optional(scene.years[size_t(*turn)]) : std::nullopt;
    std::vector<Text> texts;
    texts.push_back(textAt(0, 0, (year ? axes::yearText(*year) + ", " : std::string()) + "turn " + std::to_string(*turn),
                           style.text, Align::Left, measure));
    // As many as the plot's height holds; the rest are counted.
    const int32_t room = std::max((plot.height() - 2 * ReadOutPad) / lineHeight - 1, int32_t(0));
    // If the values overflow, one row is kept back for the count: 20 values with room 12 show 11
    // and "and 9 more".
    const size_t fits = values.size() <= size_t(room) ? values.size() : size_t(std::max(room - 1, int32_t(0)));
    for (size_t i = 0; i < fits; ++i)
        texts.push_back(textAt(0, 0, values[i].line->name + ": " + readOutText(values[i].value, scene.measure, scene.share),
                               values[i].line->colour, Align::Left, measure));
    if (fits < values.size() && room > 0)
        texts.push_back(textAt(0, 0, "and " + std::to_string(values.size() - fits) + " more", style.text, Align::Left,
                               measure));

    int32_t boxWidth = 0;
    for (const Text &text : texts)
        boxWidth = std::max(boxWidth, text.width);
    boxWidth += 2 * ReadOutPad;
    const int32_t boxHeight = int32_t(texts.size()) * lineHeight + 2 * ReadOutPad;
    // Beside the cursor, on the side with room.
    int32_t left = x + LabelGap;
    if (left + boxWidth > plot.right)
        left = std::max(x - LabelGap - boxWidth, plot.left);
    const Rect box{left, plot.top + ReadOutPad, left + boxWidth, plot.top + ReadOutPad + boxHeight};
    out.push_back(FillRect{box, style.readOutFace});
    // frame draws just outside its rect, so shrinking by one pixel puts the border on the box's
    // own outer pixels.
    frame(out, {box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}, style.frame);
    int32_t y = box.top + ReadOutPad;
    for (Text &text : texts) {
        text.x = box.left + ReadOutPad;
        text.y = y;
        y += lineHeight;
        out.push_back(std::move(text));
    }
    return out;
}

}  // namespace histscene
