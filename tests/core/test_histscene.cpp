// The Histograph's scene: the static picture and the overlay apart, the
// lines on the picture, the turn under a pixel, the legend and its hidden
// and unmet civilizations, the read-out, an empty history, one turn, and a
// real save's picture at 1920 x 1080, all with a font of our own measures.
#include "core/histscene.h"
#include "core/history_writer.h"
#include "real_images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

using namespace histscene;
using histseries::Choice;
using histseries::Measure;
using histseries::Model;

// A font of 7 pixels a character (a byte: our texts here are ASCII), 14 high.
TextSize fakeFont(std::string_view text)
{
    // Each byte is 7 pixels wide and every text is 14 high, so "120" measures 21 by 14. The
    // read-out's 14-pixel line spacing tested below comes from this height.
    return {int32_t(text.size()) * 7, 14};
}

// Only the civilization number and its name are set; every other field keeps its default.
civnames::CivName named(int32_t civ, std::string name)
{
    civnames::CivName n;
    n.civ = civ;
    n.name = std::move(name);
    return n;
}

// Four civilizations over 30 turns: civilization k scores k * t, so the
// highest is always civilization 4; civilization 1 is human and has met 2
// and 4.
Model fourCivs(int32_t turns = 30)
{
    HistoryWriter w;
    w.hist(turns);
    for (int32_t t = 0; t < turns; ++t)
        w.entry({{1, t}, {2, 2 * t}, {3, 3 * t}, {4, 4 * t}});
    // The bytes are parsed back by readScoreSection below, so the model comes from the same path a
    // real save takes.
    const std::vector<uint8_t> image = w.done();
    leaders::Leaders players;
    // Bit 1 is set, for slot 1. The legend test expects this to show as "England (human)" and
    // Celts, in slot 2, without the mark.
    players.humans = 0x2;
    // 0x14 sets bits 2 and 4, matching the comment above. With onlyMet, the legend and lines keep
    // civilizations 1, 2 and 4 and drop 3.
    players.inSlot[1] = {true, 16, 2, 0x14};
    for (int32_t slot = 2; slot <= 4; ++slot)
        players.inSlot[size_t(slot)] = {true, slot, slot + 2, 0};
    // The result of readScoreSection is dereferenced without a check, so the writer's image must
    // parse.
    return histseries::buildModel(*history::readScoreSection(image.data(), image.size()),
                                  {named(1, "England"), named(2, "Celts"), named(3, "Mongols"), named(4, "Korea")},
                                  players);
}

// Keeps the primitives holding alternative T, in drawing order. Tests that index the result, such
// as lines[3] for Korea or the read-out's order, depend on that order.
template <typename T>
std::vector<T> all(const std::vector<Primitive> &primitives)
{
    std::vector<T> found;
    for (const Primitive &p : primitives)
        if (const T *t = std::get_if<T>(&p))
            found.push_back(*t);
    return found;
}

// Returns the first text whose whole string matches, or nullptr. Tests compare against nullptr to
// show that a text is absent.
const Text *textSaying(const std::vector<Primitive> &primitives, std::string_view text)
{
    for (const Primitive &p : primitives)
        if (const Text *t = std::get_if<Text>(&p); t && t->text == text)
            return t;
    return nullptr;
}

int32_t textLeft(const Text &t)
{
    // Turns the anchor x into a left edge according to the alignment. For a width of 21 at x =
    // 100: Left gives 100, Centre gives 100 - 10 = 90 (integer halving) and Right gives 79.
    return t.align == Align::Left ? t.x : t.align == Align::Centre ? t.x - t.width / 2
                                                                   : t.x - t.width;
}

// Everything the scene draws lies inside the picture.
void expectInside(const Scene &scene, const std::vector<Primitive> &primitives)
{
    const Rect picture{0, 0, scene.width, scene.height};
    for (const FillRect &r : all<FillRect>(primitives)) {
        EXPECT_GE(r.rect.left, 0);
        EXPECT_GE(r.rect.top, 0);
        EXPECT_LE(r.rect.right, scene.width);
        EXPECT_LE(r.rect.bottom, scene.height);
    }
    for (const Line &l : all<Line>(primitives)) {
        // The start point goes through Rect::contains, while the end point is checked inclusively.
        // A grid line may therefore end exactly on the picture's right or bottom edge.
        EXPECT_TRUE(picture.contains(l.from.x, l.from.y)) << l.from.x << "," << l.from.y;
        EXPECT_TRUE(l.to.x >= 0 && l.to.x <= scene.width && l.to.y >= 0 && l.to.y <= scene.height);
    }
    for (const Text &t : all<Text>(primitives)) {
        EXPECT_GE(textLeft(t), 0) << t.text;
        EXPECT_LE(textLeft(t) + t.width, scene.width) << t.text;
        EXPECT_GE(t.y, 0) << t.text;
        EXPECT_LE(t.y + t.height, scene.height) << t.text;
    }
    // Polyline points must lie inside the plot, a tighter bound than the picture used above.
    for (const Polyline &line : all<Polyline>(primitives))
        for (const Point &p : line.points)
            EXPECT_TRUE(scene.plot.contains(p.x, p.y)) << line.name << " " << p.x << "," << p.y;
}

TEST(HistScene, StaticPictureAndOverlayApart)
{
    const Model model = fourCivs();
    // A default State carries no cursor, so no overlay is drawn.
    const Scene still = buildScene(model, {}, 800, 500, fakeFont);
    EXPECT_TRUE(still.overlay.empty());

    State hovering;
    hovering.cursor = 10;
    const Scene moving = buildScene(model, hovering, 800, 500, fakeFont);
    // Moving the cursor must leave the static picture unchanged, so only the overlay needs
    // redrawing.
    EXPECT_EQ(moving.base, still.base);
    EXPECT_FALSE(moving.overlay.empty());
    // The overlay can be rebuilt from the finished scene alone, with no model, for any turn.
    EXPECT_EQ(moving.overlay, overlayOf(still, 10, fakeFont));
    // Nothing of the overlay is in the static picture.
    EXPECT_EQ(textSaying(still.base, "3500 BC, turn 10"), nullptr);
    EXPECT_NE(textSaying(moving.overlay, "3500 BC, turn 10"), nullptr);
}

TEST(HistScene, LinesAreTheDataOnThePicture)
{
    const Model model = fourCivs();
    const Scene scene = buildScene(model, {}, 800, 500, fakeFont);
    const std::vector<Polyline> lines = all<Polyline>(scene.base);
    ASSERT_EQ(lines.size(), 4u);
    // With a default Choice the data lines come in the same order as the drawn polylines, so index
    // i pairs them.
    const std::vector<histseries::Line> data = histseries::linesOf(model, {});
    for (size_t i = 0; i < lines.size(); ++i) {
        const Polyline &line = lines[i];
        SCOPED_TRACE(line.name);
        // data[i].civ indexes model.civs; it is not the civilization number that line.civ holds.
        const histseries::Civ &civ = model.civs[data[i].civ];
        EXPECT_EQ(line.civ, civ.civ);
        EXPECT_EQ(line.name, civ.name);
        EXPECT_EQ(line.colour, civ.colour);
        EXPECT_EQ(line.turns, data[i].turns);
        EXPECT_EQ(line.values, data[i].values);
        EXPECT_EQ(line.transform, scene.transform);
        ASSERT_EQ(line.points.size(), line.turns.size());
        for (size_t k = 0; k < line.points.size(); ++k) {
            // Each point is the transform's value rounded to the nearest pixel, on both axes.
            EXPECT_EQ(line.points[k].x, std::lround(scene.transform.x(line.turns[k])));
            EXPECT_EQ(line.points[k].y, std::lround(scene.transform.y(line.values[k])));
        }
        // Turn 0 at the plot's left column, value 0 on its bottom row; the
        // last turn on its right column.
        EXPECT_EQ(line.points.front(), (Point{scene.plot.left, scene.plot.bottom - 1}));
        EXPECT_EQ(line.points.back().x, scene.plot.right - 1);
    }
    // The highest value, 4 * 29 = 116, is on the scale (0 to 120) near the top.
    EXPECT_GE(lines[3].points.back().y, scene.plot.top);
    EXPECT_LE(lines[3].points.back().y, scene.plot.top + scene.plot.height() / 10);
    EXPECT_NE(textSaying(scene.base, "120"), nullptr);
    expectInside(scene, scene.base);
}

TEST(HistScene, GridLineAndLabelForEveryValueTick)
{
    const Scene scene = buildScene(fourCivs(), {}, 800, 500, fakeFont);
    // Recomputes the value scale from 0 to 116 (4 * 29). The tick count comes from the plot height
    // over 42, clamped to 2 to 10; a 420-pixel plot would ask for 10.
    const axes::Scale scale = axes::niceScale(0, 116, std::clamp(scene.plot.height() / 42, 2, 10), 1);
    for (const double tick : scale.ticks) {
        const int32_t y = int32_t(std::lround(scene.transform.y(tick)));
        const std::vector<Line> lines = all<Line>(scene.base);
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const Line &l) {
            // Each grid line spans the plot's full width at the tick's rounded y.
            return l.from == Point{scene.plot.left, y} && l.to == Point{scene.plot.right, y};
        })) << tick;
        const Text *label = textSaying(scene.base, axes::tickText(tick, scale.step));
        ASSERT_NE(label, nullptr) << tick;
        EXPECT_EQ(label->align, Align::Right);
        // Value labels are right-aligned, with their anchor left of the plot.
        EXPECT_LT(label->x, scene.plot.left);
    }
}

TEST(HistScene, TurnUnderAPixelIsTheNearest)
{
    const Scene scene = buildScene(fourCivs(), {}, 800, 500, fakeFont);
    // The sweep runs 20 pixels past both ends of the plot so the clamping is covered too.
    for (int32_t x = scene.plot.left - 20; x < scene.plot.right + 20; ++x) {
        const std::optional<int32_t> turn = scene.turnAt(x);
        ASSERT_TRUE(turn.has_value());
        const double here = std::abs(scene.turns.x(*turn) - x);
        // Comparing only the two neighbouring turns is enough because turn positions rise with the
        // turn.
        for (const int32_t other : {*turn - 1, *turn + 1}) {
            if (other >= 0 && other < 30) {
                EXPECT_LE(here, std::abs(scene.turns.x(other) - x) + 1e-9) << "x " << x;
            }
        }
    }
    // Pixels far outside the plot clamp to the first and last turn.
    EXPECT_EQ(scene.turnAt(-100000), 0);
    EXPECT_EQ(scene.turnAt(100000), 29);
}

TEST(HistScene, LegendListsEachCivilizationAndMarksTheHuman)
{
    const Model model = fourCivs();
    Choice choice;
    // Hidden civilizations are named by civilization number; 3 is Mongols.
    choice.hidden = {3};
    const Scene scene = buildScene(model, {choice, std::nullopt}, 800, 500, fakeFont);
    ASSERT_EQ(scene.legend.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const LegendEntry &entry = scene.legend[i];
        const histseries::Civ &civ = model.civs[i];
        EXPECT_EQ(entry.civ, civ.civ);
        EXPECT_GE(entry.rect.left, scene.plot.right);
        EXPECT_LE(entry.rect.right, scene.width);
        // The inner corners of each rect must hit its entry, so legendAt covers the whole rect.
        EXPECT_EQ(scene.legendAt(entry.rect.left + 1, entry.rect.top + 1), civ.civ);
        EXPECT_EQ(scene.legendAt(entry.rect.right - 1, entry.rect.bottom - 1), civ.civ);
        if (i > 0) {
            // Entries stack downward in model order without overlapping.
            EXPECT_GE(entry.rect.top, scene.legend[i - 1].rect.bottom);
        }
    }
    EXPECT_EQ(scene.legendAt(scene.plot.left, scene.plot.top), std::nullopt);

    const Text *england = textSaying(scene.base, "England (human)");
    ASSERT_NE(england, nullptr);
    EXPECT_EQ(england->colour, model.civs[0].colour);
    EXPECT_EQ(textSaying(scene.base, "Celts (human)"), nullptr);
    // Hidden: greyed in the legend, no line.
    const Text *mongols = textSaying(scene.base, "Mongols");
    ASSERT_NE(mongols, nullptr);
    EXPECT_EQ(mongols->colour, scene.style.hidden);
    const std::vector<Polyline> lines = all<Polyline>(scene.base);
    EXPECT_EQ(lines.size(), 3u);
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const Polyline &l) { return l.civ == 3; }));
    // Each entry's swatch in its line's colour, or grey.
    std::multiset<Colour> swatches;
    // Filled rects right of the plot are taken as legend swatches. A multiset ignores their order
    // and still counts the grey swatch once.
    for (const FillRect &r : all<FillRect>(scene.base))
        if (r.rect.left >= scene.plot.right)
            swatches.insert(r.colour);
    EXPECT_EQ(swatches, (std::multiset<Colour>{model.civs[0].colour, model.civs[1].colour, scene.style.hidden, model.civs[3].colour}));
}

TEST(HistScene, OnlyMetLeavesTheOthersOut)
{
    Choice choice;
    choice.onlyMet = true;
    // Cursor 5 makes the overlay check below meaningful.
    const Scene scene = buildScene(fourCivs(), {choice, 5}, 800, 500, fakeFont);
    std::vector<int32_t> legend;
    for (const LegendEntry &entry : scene.legend)
        legend.push_back(entry.civ);
    EXPECT_EQ(legend, (std::vector<int32_t>{1, 2, 4}));
    std::vector<int32_t> lines;
    for (const Polyline &line : all<Polyline>(scene.base))
        lines.push_back(line.civ);
    // Drawn lines keep the legend's order.
    EXPECT_EQ(lines, legend);
    EXPECT_EQ(textSaying(scene.base, "Mongols"), nullptr);
    for (const Text &t : all<Text>(scene.overlay))
        EXPECT_EQ(t.text.find("Mongols"), std::string::npos);
}

TEST(HistScene, ReadOutListsTheShownCivilizationsHighestFirst)
{
    const Model model = fourCivs();
    const Scene scene = buildScene(model, {}, 800, 500, fakeFont);
    // At turn 3 the values are 3, 6, 9 and 12, so the read-out runs from Korea down to England.
    const std::vector<Primitive> overlay = overlayOf(scene, 3, fakeFont);
    const std::vector<Line> cursor = all<Line>(overlay);
    ASSERT_FALSE(cursor.empty());
    const int32_t x = int32_t(std::lround(scene.turns.x(3)));
    // The first overlay line is the cursor: a full-height vertical at the turn's rounded x.
    EXPECT_EQ(cursor[0], (Line{{x, scene.plot.top}, {x, scene.plot.bottom}, scene.style.cursor}));

    const std::vector<Text> texts = all<Text>(overlay);
    std::vector<std::string> said;
    for (const Text &t : texts)
        said.push_back(t.text);
    EXPECT_EQ(said, (std::vector<std::string>{"3850 BC, turn 3", "Korea: 12", "Mongols: 9", "Celts: 6", "England: 3"}));
    EXPECT_EQ(texts[1].colour, model.civs[3].colour);
    EXPECT_EQ(texts[4].colour, model.civs[0].colour);
    for (size_t i = 1; i < texts.size(); ++i)
        EXPECT_EQ(texts[i].y - texts[i - 1].y, 14);
    // The box lies in the plot, beside the cursor.
    const std::vector<FillRect> boxes = all<FillRect>(overlay);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_GE(boxes[0].rect.left, scene.plot.left);
    EXPECT_LE(boxes[0].rect.right, scene.plot.right);
    // The box must not cover the cursor column.
    EXPECT_FALSE(boxes[0].rect.contains(x, boxes[0].rect.top));
    expectInside(scene, overlay);

    // At turn 0 all four have 0: ties go by number. At the last turn the box
    // goes left of the cursor.
    said.clear();
    for (const Text &t : all<Text>(overlayOf(scene, 0, fakeFont)))
        said.push_back(t.text);
    // All four tie at 0 and come in ascending civilization number.
    EXPECT_EQ(said, (std::vector<std::string>{"4000 BC, turn 0", "England: 0", "Celts: 0", "Mongols: 0", "Korea: 0"}));
    const std::vector<FillRect> last = all<FillRect>(overlayOf(scene, 29, fakeFont));
    ASSERT_EQ(last.size(), 1u);
    // At the last turn the cursor is at plot.right - 1, so the box ends at or before it, on its
    // left.
    EXPECT_LE(last[0].rect.right, scene.plot.right - 1);

    // No cursor, a negative turn and 30 (one past the last turn) all give an empty overlay.
    EXPECT_TRUE(overlayOf(scene, std::nullopt, fakeFont).empty());
    EXPECT_TRUE(overlayOf(scene, -1, fakeFont).empty());
    EXPECT_TRUE(overlayOf(scene, 30, fakeFont).empty());
}

TEST(HistScene, ReadOutInTheMeasuresOwnTerms)
{
    Choice choice;
    choice.share = true;
    const Scene share = buildScene(fourCivs(), {choice, 3}, 800, 500, fakeFont);
    EXPECT_NE(textSaying(share.base, "Score, share of the total (%)"), nullptr);
    // Korea's 12 out of a total of 3 + 6 + 9 + 12 = 30 is 40.0%.
    EXPECT_NE(textSaying(share.overlay, "Korea: 40.0%"), nullptr);
    choice.share = false;
    choice.measure = Measure::GameScore;
    const Scene mean = buildScene(fourCivs(), {choice, 3}, 800, 500, fakeFont);
    EXPECT_NE(textSaying(mean.base, "Game score"), nullptr);
    EXPECT_NE(textSaying(mean.overlay, "Korea: 6.0"), nullptr);  // (0 + 4 + 8 + 12) / 4
    // England likewise: (0 + 1 + 2 + 3) / 4 = 1.5.
    EXPECT_NE(textSaying(mean.overlay, "England: 1.5"), nullptr);
}

// A plot too low for every civilization: the read-out counts the rest.
TEST(HistScene, ReadOutCountsWhatDoesNotFit)
{
    // At 100 pixels high the plot cannot list all four civilizations.
    const Scene scene = buildScene(fourCivs(), {}, 800, 100, fakeFont);
    std::vector<std::string> said;
    for (const Text &t : all<Text>(overlayOf(scene, 3, fakeFont)))
        said.push_back(t.text);
    ASSERT_GE(said.size(), 2u);
    // The texts are a title, the civilizations shown and a closing count. With four texts, two
    // civilizations are shown and "and 2 more" closes the list.
    EXPECT_EQ(said.back(), "and " + std::to_string(4 - (said.size() - 2)) + " more");
}

TEST(HistScene, HidingTheHighestRefitsTheScale)
{
    const Model model = fourCivs();
    Choice choice;
    const Scene all4 = buildScene(model, {choice, std::nullopt}, 800, 500, fakeFont);
    choice.hidden = {4};
    const Scene three = buildScene(model, {choice, std::nullopt}, 800, 500, fakeFont);
    // Mongols' highest, 87, now reaches near the top as Korea's did.
    const std::vector<Polyline> lines = all<Polyline>(three.base);
    ASSERT_EQ(lines.size(), 3u);
    // A smaller y is higher on screen. With Korea gone the scale's maximum falls to 87, so 87
    // plots higher.
    EXPECT_LT(three.transform.y(87), all4.transform.y(87));
    // lines[2] is now Mongols, the highest of the three.
    EXPECT_LE(lines[2].points.back().y, three.plot.top + three.plot.height() / 10);
    EXPECT_NE(textSaying(three.base, "90"), nullptr);
}

TEST(HistScene, EmptyHistorySaysSo)
{
    const Model empty;
    // A cursor is given, yet an empty history must still yield no overlay.
    const Scene scene = buildScene(empty, {Choice{}, 3}, 640, 480, fakeFont);
    EXPECT_TRUE(scene.empty);
    const Text *message = textSaying(scene.base, "This save has no history yet.");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->align, Align::Centre);
    EXPECT_TRUE(scene.plot.contains(message->x, message->y));
    EXPECT_TRUE(all<Polyline>(scene.base).empty());
    EXPECT_TRUE(scene.legend.empty());
    EXPECT_TRUE(scene.overlay.empty());
    // With no turns, no pixel maps to a turn.
    EXPECT_EQ(scene.turnAt(320), std::nullopt);
    expectInside(scene, scene.base);
}

TEST(HistScene, OneTurnIsAPointWithAMark)
{
    const Model model = fourCivs(1);
    const Scene scene = buildScene(model, {Choice{}, 0}, 640, 480, fakeFont);
    const std::vector<Polyline> lines = all<Polyline>(scene.base);
    ASSERT_EQ(lines.size(), 4u);
    for (const Polyline &line : lines) {
        ASSERT_EQ(line.points.size(), 1u);
        const Point p = line.points[0];
        const std::vector<FillRect> rects = all<FillRect>(scene.base);
        EXPECT_TRUE(std::any_of(rects.begin(), rects.end(), [&](const FillRect &r) {
            // Each single point gets a 3 by 3 mark centred on it; right and bottom are exclusive,
            // hence p + 2.
            return r.colour == line.colour && r.rect == Rect{p.x - 1, p.y - 1, p.x + 2, p.y + 2};
        })) << line.name;
    }
    EXPECT_EQ(scene.turnAt(0), 0);
    // With one turn, every pixel maps to turn 0.
    EXPECT_EQ(scene.turnAt(639), 0);
    EXPECT_NE(textSaying(scene.base, "4000 BC"), nullptr);
    EXPECT_NE(textSaying(scene.overlay, "4000 BC, turn 0"), nullptr);
    expectInside(scene, scene.base);
}

// Degenerate sizes draw what fits and never fail.
TEST(HistScene, TinyPictures)
{
    for (const Model &model : {fourCivs(), Model{}}) {
        // Zero, one-pixel and negative sizes must still leave a plot of at least 1 by 1.
        for (const auto &[w, h] : {std::pair{0, 0}, {1, 1}, {10, 10}, {50, 30}, {-5, 20}}) {
            const Scene scene = buildScene(model, {Choice{}, 3}, w, h, fakeFont);
            EXPECT_GE(scene.plot.width(), 1);
            EXPECT_GE(scene.plot.height(), 1);
            // A non-empty history always finds a turn, here by clamping; an empty one never does.
            EXPECT_EQ(scene.turnAt(0), model.empty() ? std::nullopt : std::optional<int32_t>(0));
        }
    }
}

TEST(HistScene, RealSaveAtFullHd)
{
    const std::vector<uint8_t> &image = realimages::image("space-race-victory.SAV");
    ASSERT_FALSE(image.empty());
    const Model model = histseries::readModel(image.data(), image.size(), {}).model;
    for (const Measure measure : {Measure::Score, Measure::GameScore, Measure::Power, Measure::Culture}) {
        for (const bool share : {false, true}) {
            SCOPED_TRACE(std::string(histseries::measureName(measure)) + (share ? ", share" : ""));
            Choice choice;
            choice.measure = measure;
            choice.share = share;
            // Cursor 200 puts an overlay in every combination, so the overlay's bounds are checked
            // as well.
            const Scene scene = buildScene(model, {choice, 200}, 1920, 1080, fakeFont);
            EXPECT_EQ(all<Polyline>(scene.base).size(), model.civs.size());
            EXPECT_EQ(scene.legend.size(), model.civs.size());
            expectInside(scene, scene.base);
            expectInside(scene, scene.overlay);
            // The year labels run from 4000 BC on, in order, none over another.
            std::vector<Text> years;
            for (const Text &t : all<Text>(scene.base))
                if (t.y > scene.plot.bottom)
                    years.push_back(t);
            ASSERT_GE(years.size(), 5u);
            EXPECT_EQ(years.front().text, "4000 BC");
            for (size_t i = 1; i < years.size(); ++i)
                EXPECT_GE(years[i].x, years[i - 1].x + years[i - 1].width + 12);
        }
    }
}

}  // namespace
