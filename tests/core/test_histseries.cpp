// The Histograph's series: built from laid-out histories and players, every
// measure, the share of the total (its zero total included), who is human and
// who is met, the colours, and the four real saves against their histories
// walked by hand and against the history command's running mean.
#include "core/chart.h"
#include "core/histseries.h"
#include "core/history_writer.h"
#include "core/leaders_writer.h"
#include "core/palette.h"
#include "real_images.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

namespace histseries {

// Google Test finds this PrintTo by argument-dependent lookup in Row's namespace and uses it to
// print rows in failure messages. A row without victory points prints "-" so that it stands apart
// from a row whose victory points are zero.
void PrintTo(const Row &row, std::ostream *out)
{
    *out << "turn " << row.turn << ": power " << row.power << ", score " << row.score << ", culture " << row.culture
         << ", vp " << (row.victoryPoints ? std::to_string(*row.victoryPoints) : "-") << ", game score "
         << row.gameScore;
}

}  // namespace histseries

namespace {

using namespace histseries;

// The civilization number, the name and the optional rules colour are taken as given, and the
// source is always Standard. buildModel falls back to this colour when the game gives the slot
// none, as the colour test below shows.
civnames::CivName named(int32_t civ, std::string name, std::optional<int32_t> colour = std::nullopt)
{
    civnames::CivName n;
    n.civ = civ;
    n.name = std::move(name);
    n.colour = colour;
    n.source = civnames::Source::Standard;
    return n;
}

// All 32 slots are marked found. A slot gets a race, equal to its own index, only when the
// contacts or colours name it. Any other slot keeps the Leader default race, so only the named
// slots count as playing. Contacts and colour are set only where their map has the slot.
leaders::Leaders players(std::optional<uint32_t> humans, const std::map<int32_t, uint32_t> &contacts = {},
                         const std::map<int32_t, int32_t> &colours = {})
{
    leaders::Leaders l;
    l.humans = humans;
    for (int32_t slot = 0; slot < 32; ++slot) {
        leaders::Leader &leader = l.inSlot[size_t(slot)];
        leader.found = true;
        if (contacts.contains(slot) || colours.contains(slot))
            leader.race = slot;
        if (contacts.contains(slot))
            leader.contacts = contacts.at(slot);
        if (colours.contains(slot))
            leader.colour = colours.at(slot);
    }
    return l;
}

// Three civilizations over five turns, with victory points; civilization 2
// is gone after turn 2. Scores: civilization 1 0, 10, 20, 30, 40;
// civilization 2 0, 6, 6; civilization 3 0, 0, 3, 3, 9.
history::ScoreSection threeCivs()
{
    // hist(5) lays out five entries. The arrays(5) call provides the per-turn columns that the
    // HistoryWriter::power, culture and victoryPoints helpers later predict.
    HistoryWriter w;
    w.hist(5).arrays(5);
    w.entry({{1, 0}, {2, 0}, {3, 0}});
    w.entry({{1, 10}, {2, 6}, {3, 0}});
    // In this turn civilization 3 comes first in the entry, so the rows must not depend on the
    // order within an entry.
    w.entry({{3, 3}, {1, 20}, {2, 6}});
    w.entry({{1, 30}, {3, 3}});
    w.entry({{1, 40}, {3, 9}});
    const std::vector<uint8_t> image = w.done();
    // The dereference assumes the laid-out image always parses into a section.
    return *history::readScoreSection(image.data(), image.size());
}

// These colours are the same as the game colours that threeModel hands to players, so each
// civilization's name colour and game colour agree.
const std::vector<civnames::CivName> ThreeNames = {named(1, "England", 2), named(2, "Celts", 4),
                                                   named(3, "Mongols", 3)};

// The default humans mask 0x2 makes slot 1 the only human. Its contacts 0x8 set bit 3, so it has
// met civilization 3 and not civilization 2.
Model threeModel(std::optional<uint32_t> humans = 0x2, std::map<int32_t, uint32_t> contacts = {{1, 0x8}})
{
    return buildModel(threeCivs(), ThreeNames, players(humans, contacts, {{1, 2}, {2, 4}, {3, 3}}));
}

TEST(HistSeries, EveryCivilizationWithItsRowsInTurnOrder)
{
    const Model model = threeModel();
    ASSERT_EQ(model.civs.size(), 3u);
    EXPECT_TRUE(model.victoryPoints);
    // Turn k maps to -4000 + 50k. yearOf returns nullopt for any turn outside 0..4, and negative
    // turns are included in that.
    EXPECT_EQ(model.years, (std::vector<int32_t>{-4000, -3950, -3900, -3850, -3800}));
    EXPECT_EQ(model.yearOf(4), -3800);
    EXPECT_EQ(model.yearOf(5), std::nullopt);
    EXPECT_EQ(model.yearOf(-1), std::nullopt);

    const Civ &celts = model.civs[1];
    EXPECT_EQ(celts.civ, 2);
    EXPECT_EQ(celts.name, "Celts");
    using H = HistoryWriter;
    // The Celts have three rows because the history stops listing them after turn 2. Their game
    // scores are the means of 0, 6, 6: 0/1, 6/2 = 3 and 12/3 = 4.
    EXPECT_EQ(celts.rows, (std::vector<Row>{{0, H::power(2, 0), 0, H::culture(2, 0), H::victoryPoints(2, 0), 0.0}, {1, H::power(2, 1), 6, H::culture(2, 1), H::victoryPoints(2, 1), 3.0}, {2, H::power(2, 2), 6, H::culture(2, 2), H::victoryPoints(2, 2), 4.0}}));
    // Listed third in turn 2, first later on: each row all the same.
    const Civ &mongols = model.civs[2];
    ASSERT_EQ(mongols.rows.size(), 5u);
    EXPECT_EQ(mongols.rows[2].power, H::power(3, 2));
    EXPECT_EQ(mongols.rows[4].culture, H::culture(3, 4));
    // find looks a civilization up by its number, not by its index, and returns nullptr for a
    // number the history never lists.
    EXPECT_EQ(model.find(3), &mongols);
    EXPECT_EQ(model.find(4), nullptr);
}

TEST(HistSeries, GameScoreIsTheRunningMeanOfTheCivilizationsOwnRows)
{
    const Model model = threeModel();
    const auto means = [&](size_t civ) {
        std::vector<double> got;
        for (const Row &row : model.civs[civ].rows)
            got.push_back(row.gameScore);
        return got;
    };
    // For England, the scores 0, 10, 20, 30 and 40 give running means 0, 10/2, 30/3, 60/4 and
    // 100/5.
    EXPECT_EQ(means(0), (std::vector<double>{0, 5, 10, 15, 20}));
    EXPECT_EQ(means(1), (std::vector<double>{0, 3, 4}));
    // For the Mongols, the scores 0, 0, 3, 3 and 9 give 0, 0, 3/3, 6/4 = 1.5 and 15/5 = 3. Each
    // mean divides by that civilization's own row count, not by the turn count.
    EXPECT_EQ(means(2), (std::vector<double>{0, 0, 1, 1.5, 3}));
}

// The values each measure gives, civilization 3 being the witness.
TEST(HistSeries, EachMeasureTakesItsColumn)
{
    const Model model = threeModel();
    using H = HistoryWriter;
    struct Case {
        Measure measure;
        std::vector<double> values;
    };
    const std::vector<Case> cases = {
        {Measure::Score, {0, 0, 3, 3, 9}},
        {Measure::GameScore, {0, 0, 1, 1.5, 3}},
        {Measure::Power, {double(H::power(3, 0)), double(H::power(3, 1)), double(H::power(3, 2)), double(H::power(3, 3)), double(H::power(3, 4))}},
        {Measure::Culture, {double(H::culture(3, 0)), double(H::culture(3, 1)), double(H::culture(3, 2)), double(H::culture(3, 3)), double(H::culture(3, 4))}},
        {Measure::VictoryPoints, {double(H::victoryPoints(3, 0)), double(H::victoryPoints(3, 1)), double(H::victoryPoints(3, 2)), double(H::victoryPoints(3, 3)), double(H::victoryPoints(3, 4))}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(measureName(c.measure)));
        Choice choice;
        choice.measure = c.measure;
        // With the default Choice, nothing is hidden and there is no share, so there is one line
        // for each civilization, in model order.
        const std::vector<Line> lines = linesOf(model, choice);
        ASSERT_EQ(lines.size(), 3u);
        // Line::civ is an index into model.civs and not the civilization number. Index 2 is the
        // Mongols, whose number is 3.
        EXPECT_EQ(lines[2].civ, 2u);
        EXPECT_EQ(lines[2].turns, (std::vector<int32_t>{0, 1, 2, 3, 4}));
        EXPECT_EQ(lines[2].values, c.values);
        // The Celts' line carries only the turns they have rows for, so the lines need not be the
        // same length.
        EXPECT_EQ(lines[1].turns, (std::vector<int32_t>{0, 1, 2}));
    }
}

TEST(HistSeries, ShareIsAPercentOfTheShownCivilizationsTotal)
{
    const Model model = threeModel();
    Choice choice;
    choice.share = true;
    std::vector<Line> lines = linesOf(model, choice);
    ASSERT_EQ(lines.size(), 3u);
    // Turn 0 holds zeros only: equal shares there. Turn 1: 10, 6, 0.
    const double third = 100.0 / 3;
    // Each turn is divided by the total of the lines listed at that turn. Turn 1 gives 10 + 6 + 0
    // = 16, so England has 62.5. Turn 2 gives 20 + 6 + 3 = 29. Turn 3 gives 30 + 3 = 33 once the
    // Celts are gone, and turn 4 gives 40 + 9 = 49.
    EXPECT_EQ(lines[0].values, (std::vector<double>{third, 62.5, 100.0 * 20 / 29, 100.0 * 30 / 33, 100.0 * 40 / 49}));
    EXPECT_EQ(lines[1].values, (std::vector<double>{third, 37.5, 100.0 * 6 / 29}));
    EXPECT_EQ(lines[2].values, (std::vector<double>{third, 0, 100.0 * 3 / 29, 100.0 * 3 / 33, 100.0 * 9 / 49}));
    for (int32_t turn = 0; turn < 5; ++turn) {
        double sum = 0;
        for (const Line &line : lines)
            for (size_t k = 0; k < line.turns.size(); ++k)
                if (line.turns[k] == turn)
                    sum += line.values[k];
        // The shares sum to 100 within rounding at every turn. This holds even at turn 0, where
        // the total is zero and the even split applies.
        EXPECT_NEAR(sum, 100.0, 1e-12) << turn;
    }

    // A hidden civilization is not in the total: England alone at turn 4.
    choice.hidden = {3};
    lines = linesOf(model, choice);
    ASSERT_EQ(lines.size(), 2u);
    // Without the Mongols, turn 0 is split between two zero lines, giving 50 each. Turn 2's total
    // becomes 26, and at turns 3 and 4 England is the only line left, so it has 100.
    EXPECT_EQ(lines[0].values, (std::vector<double>{50, 62.5, 100.0 * 20 / 26, 100, 100}));

    // The game score's share, of means.
    choice.hidden.clear();
    choice.measure = Measure::GameScore;
    lines = linesOf(model, choice);
    // The shares are taken of the means. Turn 1 gives 5 + 3 + 0 = 8, so the Celts have 3/8. Turn 2
    // gives 10 + 4 + 1 = 15, so they have 4/15.
    EXPECT_EQ(lines[1].values, (std::vector<double>{third, 100.0 * 3 / 8, 100.0 * 4 / 15}));
}

// A turn whose total is zero, whatever the values, shares out evenly among
// the lines it lists, and never divides by it.
TEST(HistSeries, ZeroTotalGivesEqualShares)
{
    HistoryWriter w;
    w.hist(3);
    w.entry({{1, 0}, {2, 0}, {3, 0}});
    // The values 5 and -5 add up to zero. This makes a zero total that is not all zeros, and C is
    // not listed at this turn.
    w.entry({{1, 5}, {2, -5}});
    w.entry({{1, 0}, {2, 4}, {3, 0}});
    const std::vector<uint8_t> image = w.done();
    const Model model = buildModel(*history::readScoreSection(image.data(), image.size()),
                                   {named(1, "A"), named(2, "B"), named(3, "C")}, players(0x2));
    Choice choice;
    choice.share = true;
    std::vector<Line> lines = linesOf(model, choice);
    ASSERT_EQ(lines.size(), 3u);
    // At turn 1, A and B split the zero total evenly, 50 each. At turn 2 the total is 4, all of it
    // B's, so A and C have 0 and B has 100.
    EXPECT_EQ(lines[0].values, (std::vector<double>{100.0 / 3, 50, 0}));
    EXPECT_EQ(lines[1].values, (std::vector<double>{100.0 / 3, 50, 100}));
    EXPECT_EQ(lines[2].values, (std::vector<double>{100.0 / 3, 0}));
    // Hidden lines are not counted: two left at turn 0.
    choice.hidden = {3};
    lines = linesOf(model, choice);
    // With C hidden, turn 0's zero total is shared between two lines, not three.
    EXPECT_EQ(lines[0].values, (std::vector<double>{50, 50, 0}));
}

TEST(HistSeries, HumansAndWhomTheyHaveMet)
{
    struct Case {
        const char *what;
        std::optional<uint32_t> humans;
        std::map<int32_t, uint32_t> contacts;
        std::vector<bool> human, met;
        // In each case below, contactsKnown is true exactly when every human slot has contacts
        // given. The met column counts each human as met.
        bool contactsKnown;
    };
    const std::vector<Case> cases = {
        {"the player has met civilization 3", 0x2, {{1, 0x8}}, {true, false, false}, {true, false, true}, true},
        {"no header: civilization 1", std::nullopt, {{1, 0x8}}, {true, false, false}, {true, false, true}, true},
        {"barbarians alone: civilization 1", 0x1, {{1, 0x4}}, {true, false, false}, {true, true, false}, true},
        {"two humans meet what either met", 0x6, {{1, 0x0}, {2, 0x8}}, {true, true, false}, {true, true, true}, true},
        {"a human met by no one", 0x8, {{3, 0x0}}, {false, false, true}, {false, false, true}, true},
        {"contacts unknown: the humans alone", 0x2, {}, {true, false, false}, {true, false, false}, false},
        {"another's contacts do not count", 0x2, {{2, 0xE}}, {true, false, false}, {true, false, false}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Only the humans mask and the contacts vary between cases. The colours and names stay
        // those of threeModel.
        const Model model = threeModel(c.humans, c.contacts);
        EXPECT_EQ(model.contactsKnown, c.contactsKnown);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(model.civs[i].human, c.human[i]) << "civ " << model.civs[i].civ;
            EXPECT_EQ(model.civs[i].met, c.met[i]) << "civ " << model.civs[i].civ;
        }
    }
}

TEST(HistSeries, OnlyMetAndHiddenChooseTheLines)
{
    const Model model = threeModel(0x2, {{1, 0x8}});
    Choice choice;
    choice.onlyMet = true;
    std::vector<Line> lines = linesOf(model, choice);
    // The Celts were not met, so onlyMet drops them, leaving England and the Mongols.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(model.civs[lines[0].civ].civ, 1);
    EXPECT_EQ(model.civs[lines[1].civ].civ, 3);
    EXPECT_TRUE(listed(model.civs[2], choice));
    // listed reflects the onlyMet filter only. shown adds the hidden set on top of it, as the next
    // block checks.
    EXPECT_FALSE(listed(model.civs[1], choice));

    choice.hidden = {1};
    lines = linesOf(model, choice);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(model.civs[lines[0].civ].civ, 3);
    EXPECT_TRUE(listed(model.civs[0], choice));
    // England is still listed but no longer shown, so it draws no line while it stays selectable.
    EXPECT_FALSE(shown(model.civs[0], choice));

    choice.hidden = {1, 2, 3};
    // Hiding every civilization yields no lines, not an error.
    EXPECT_TRUE(linesOf(model, choice).empty());
}

TEST(HistSeries, ColoursAreTheGamesEntriesNeverShared)
{
    // Civilizations 1 and 3 both have colour 5 in the game; 2 none, its
    // rules' colour being 5 as well; slot 4 plays but the history never
    // lists it, and keeps its colour 6 all the same.
    const Model model = buildModel(threeCivs(), {named(1, "A"), named(2, "B", 5), named(3, "C")},
                                   players(0x2, {{1, 0x8}}, {{1, 5}, {3, 5}, {4, 6}}));
    ASSERT_EQ(model.civs.size(), 3u);
    EXPECT_EQ(model.civs[0].paletteEntry, 5);
    // gameColour holds the game's colour before any clash is resolved, so a shared colour shows
    // here unchanged.
    EXPECT_EQ(model.civs[0].gameColour, 5);
    // Slot 2 has no game colour, so gameColour falls back to the name's colour, 5.
    EXPECT_EQ(model.civs[1].gameColour, 5);
    // Civilizations are handled in model order. England keeps 5. The Celts also want 5, but 6 is
    // reserved for slot 4, which plays even though the history never lists it, so the Celts move
    // on to 7.
    EXPECT_EQ(model.civs[1].paletteEntry, 7);  // 5 is kept, 6 is slot 4's
    // The Mongols' game colour 5 is taken, 6 is reserved and 7 now belongs to the Celts, so the
    // Mongols get 8.
    EXPECT_EQ(model.civs[2].paletteEntry, 8);
    for (const Civ &civ : model.civs)
        EXPECT_EQ(civ.colour, palette::Colours[size_t(civ.paletteEntry)]);
}

TEST(HistSeries, VictoryPointsOnlyWhereTheSaveKeepsThem)
{
    // An empty error string means the measure can be drawn for this model.
    EXPECT_EQ(measureError(threeModel(), Measure::VictoryPoints), "");
    const std::vector<uint8_t> image = HistoryWriter().hist(2).turns(2, 0, 2).done();
    const Model plain =
        buildModel(*history::readScoreSection(image.data(), image.size()), {named(1, "A"), named(2, "B")}, players(0x2));
    EXPECT_FALSE(plain.victoryPoints);
    // Only victory points can be refused. Every other measure has its data in any history.
    EXPECT_EQ(measureError(plain, Measure::VictoryPoints), "the save keeps no victory points");
    for (const Measure measure : {Measure::Score, Measure::GameScore, Measure::Power, Measure::Culture})
        EXPECT_EQ(measureError(plain, measure), "");
}

TEST(HistSeries, MeasuresByTheirCommandLineWords)
{
    std::set<std::string_view> names;
    for (const Measure measure : Measures) {
        // Each key must parse back to its own measure, and no two measures may share a display
        // name, as the set size below checks.
        EXPECT_EQ(measureFromKey(measureKey(measure)), measure);
        names.insert(measureName(measure));
    }
    EXPECT_EQ(names.size(), Measures.size());
    EXPECT_EQ(measureKey(Measure::GameScore), "game-score");
    EXPECT_EQ(measureKey(Measure::VictoryPoints), "vp");
    EXPECT_EQ(measureName(Measure::GameScore), "Game score");
    // Keys are matched exactly: a display name, a different case, a space for the hyphen, a prefix
    // or trailing whitespace is each rejected.
    for (const std::string_view bad : {"", "Score", "game score", "victory", "vp "})
        EXPECT_EQ(measureFromKey(bad), std::nullopt) << bad;
    // The game score is a mean, so it is not restricted to whole numbers. The stored columns are.
    EXPECT_FALSE(wholeNumbers(Measure::GameScore));
    EXPECT_TRUE(wholeNumbers(Measure::Culture));
}

// --- Empty and unreadable histories ---------------------------------------------

TEST(HistSeries, NoTurnIsNoHistoryYet)
{
    struct Case {
        const char *what;
        std::vector<uint8_t> image;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"no section", leads::saveImage({}, 0x2), "no score history found"},
        {"no entries", leads::saveImage({}, 0x2, HistoryWriter().hist(0).done()), std::string(NoHistoryText)},
        {"entries lost", leads::saveImage({}, 0x2, HistoryWriter().hist(3).cut(0).done()), std::string(NoHistoryText)},
        {"entries of no civilization", leads::saveImage({}, 0x2, HistoryWriter().hist(2).entry({}).entry({}).done()),
         std::string(NoHistoryText)},
        {"a turn", leads::saveImage({{1, 16, 2, {}}}, 0x2, HistoryWriter().hist(1).entry({{1, 0}}).done()), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Read read = readModel(c.image.data(), c.image.size(), {});
        EXPECT_EQ(read.error, c.error);
        // The model is empty exactly when there is an error, in both directions.
        EXPECT_EQ(read.model.empty(), !c.error.empty());
    }
    EXPECT_EQ(NoHistoryText, "This save has no history yet.");
}

// A crafted entry that lists a civilization twice gives one row a turn.
TEST(HistSeries, ACivilizationListedTwiceInATurnKeepsTheFirst)
{
    const std::vector<uint8_t> image = HistoryWriter().hist(2).entry({{1, 5}, {1, 7}}).entry({{1, 9}}).done();
    const Model model = buildModel(*history::readScoreSection(image.data(), image.size()), {named(1, "A")}, players(0x2));
    ASSERT_EQ(model.civs.size(), 1u);
    ASSERT_EQ(model.civs[0].rows.size(), 2u);
    // The second listing of civilization 1 in entry 0, with score 7, is dropped.
    EXPECT_EQ(model.civs[0].rows[0].score, 5);
    // The game score at turn 1 is (5 + 9) / 2 = 7. Counting the dropped 7 as well would give a
    // different mean.
    EXPECT_EQ(model.civs[0].rows[1].gameScore, 7.0);
}

TEST(HistSeries, ValuesAreWrittenExactly)
{
    struct Case {
        double value;
        const char *text;
    };
    const std::vector<Case> cases = {
        {0, "0"},
        {-0.0, "0"},
        {1234, "1234"},
        {-5, "-5"},
        {2147483647, "2147483647"},
        {-2147483648.0, "-2147483648"},
        {0.1, "0.1"},
        {62.5, "62.5"},
        {1.0 / 3, "0.3333333333333333"},
        {1e-7, "0.0000001"},
        {1e20, "100000000000000000000"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(valueText(c.value), c.text) << c.value;

    // Any double reads back as itself.
    std::mt19937_64 random(27);
    std::uniform_real_distribution<double> share(0, 100);
    std::uniform_int_distribution<int> exponent(-30, 30);
    for (int i = 0; i < 10000; ++i) {
        const double value = share(random) * std::pow(10.0, exponent(random));
        const std::string text = valueText(value);
        EXPECT_EQ(text.find_first_of("eE"), std::string::npos) << text;
        double back = 0;
        // from_chars reads only plain decimal text, so the check above that there is no 'e' and
        // this round trip together require exact fixed notation.
        std::from_chars(text.data(), text.data() + text.size(), back);
        EXPECT_EQ(back, value) << text;
    }
}

// --- The real saves ---------------------------------------------------------------

// One row of a history walked by hand: turn,date,civ_id,power,score,culture.
struct HandRow {
    // Year is filled from the file's date column.
    int32_t turn, year, civ, power, score, culture;
};

std::vector<HandRow> handWalked(const std::string &name)
{
    std::ifstream in(support::savePath(name));
    std::string line;
    // The first line is the header and is skipped.
    std::getline(in, line);
    std::vector<HandRow> rows;
    while (std::getline(in, line)) {
        HandRow row{};
        char comma = 0;
        std::istringstream fields(line);
        // Each comma is read into a throwaway char between the numeric fields.
        fields >> row.turn >> comma >> row.year >> comma >> row.civ >> comma >> row.power >> comma >> row.score >> comma
            >> row.culture;
        rows.push_back(row);
    }
    return rows;
}

class HistSeriesRealSave : public testing::TestWithParam<support::RealSave> {};

TEST_P(HistSeriesRealSave, RowsAreTheHistoryWalkedByHand)
{
    const support::RealSave &save = GetParam();
    const std::vector<uint8_t> &image = realimages::image(save.name);
    ASSERT_FALSE(image.empty());
    const Read read = readModel(image.data(), image.size(), {});
    ASSERT_EQ(read.error, "");
    const Model &model = read.model;
    EXPECT_FALSE(model.victoryPoints);
    // The model has one year for each entry of the history, as the save's test data counts them.
    EXPECT_EQ(model.years.size(), size_t(save.entries));

    std::map<int32_t, std::vector<HandRow>> byCiv;
    for (const HandRow &row : handWalked(save.history)) {
        byCiv[row.civ].push_back(row);
        EXPECT_EQ(model.yearOf(row.turn), row.year);
    }
    // Every civilization in the hand-walked file has a model civilization, and there are no
    // extras.
    ASSERT_EQ(model.civs.size(), byCiv.size());
    for (const Civ &civ : model.civs) {
        SCOPED_TRACE(civ.name);
        const std::vector<HandRow> &hand = byCiv[civ.civ];
        // Rows are compared position by position, so the model's rows must follow the same turn
        // order as the file.
        ASSERT_EQ(civ.rows.size(), hand.size());
        for (size_t k = 0; k < hand.size(); ++k) {
            EXPECT_EQ(civ.rows[k].turn, hand[k].turn);
            EXPECT_EQ(civ.rows[k].power, hand[k].power);
            EXPECT_EQ(civ.rows[k].score, hand[k].score);
            EXPECT_EQ(civ.rows[k].culture, hand[k].culture);
        }
    }
}

// For every civilization, the game score at turn t is the mean column of
// `history --civ N` at entry t + 1, wherever both exist: that table holds the
// civilization's score of entry i - 1 in slot i, up to 540, leaves out the
// newest entry and ends where the history stops listing it.
TEST_P(HistSeriesRealSave, GameScoreIsTheHistoryCommandsMean)
{
    const std::vector<uint8_t> &image = realimages::image(GetParam().name);
    ASSERT_FALSE(image.empty());
    const auto section = history::readScoreSection(image.data(), image.size());
    ASSERT_TRUE(section);
    const Model model = readModel(image.data(), image.size(), {}).model;
    ASSERT_FALSE(model.civs.empty());
    for (const Civ &civ : model.civs) {
        SCOPED_TRACE(civ.name);
        chart::ScoreTable table{};
        history::fillScoreTable(*section, table, civ.civ);
        chart::RunningMean mean;
        std::vector<double> means(chart::Entries + 1, 0);
        // Slot 0 of the table is never added. means[i] is the mean of slots 1..i, which hold the
        // scores of entries 0..i-1.
        for (int i = 1; i <= chart::Entries; ++i)
            means[size_t(i)] = mean.add(table[size_t(i)]);
        int compared = 0;
        for (const Row &row : civ.rows) {
            const int32_t entry = row.turn + 1;
            // Rows are in turn order with at most one per turn. rows[turn] having that same turn
            // therefore means the civilization has a row at every turn from 0 up to this one.
            const bool listedSoFar = size_t(row.turn) < civ.rows.size() && civ.rows[size_t(row.turn)].turn == row.turn;
            // A row is skipped when its entry lies past the table, is the newest entry, which the
            // table leaves out, or comes after a turn where the civilization was missing.
            if (entry > chart::Entries || entry >= section->claimedEntries || !listedSoFar)
                continue;
            EXPECT_EQ(row.gameScore, means[size_t(entry)]) << "turn " << row.turn;
            ++compared;
        }
        // At least 91 comparisons are needed, so a civilization cannot pass by being skipped
        // almost everywhere.
        EXPECT_GT(compared, 90);
    }
}

TEST_P(HistSeriesRealSave, PlayerIsHumanHasMetEveryoneAndNoTwoShareAColour)
{
    const std::vector<uint8_t> &image = realimages::image(GetParam().name);
    ASSERT_FALSE(image.empty());
    const Model model = readModel(image.data(), image.size(), {}).model;
    EXPECT_TRUE(model.contactsKnown);
    std::set<int> entries;
    for (const Civ &civ : model.civs) {
        SCOPED_TRACE(civ.name);
        EXPECT_EQ(civ.human, civ.civ == 1);
        EXPECT_TRUE(civ.met);
        // insert reports false for a palette entry already taken, so no two civilizations may
        // share one.
        EXPECT_TRUE(entries.insert(civ.paletteEntry).second);
        EXPECT_EQ(civ.colour, palette::Colours[size_t(civ.paletteEntry)]);
        // Every civilization of a real save has a game colour.
        ASSERT_TRUE(civ.gameColour.has_value());
    }
    const std::vector<civnames::CivName> names = civnames::nameCivs(
        image.data(), image.size(), *history::readScoreSection(image.data(), image.size()), {});
    ASSERT_EQ(names.size(), model.civs.size());
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(model.civs[i].name, names[i].name);
}

INSTANTIATE_TEST_SUITE_P(Saves, HistSeriesRealSave, testing::ValuesIn(support::RealSaves),
                         [](const testing::TestParamInfo<support::RealSave> &info) {
                             std::string name = info.param.name;
                             // Only letters and digits are kept from the save name, for the test
                             // name. The char is cast to uint8_t because std::isalnum is undefined
                             // for negative values other than EOF.
                             std::erase_if(name, [](char ch) { return !std::isalnum(uint8_t(ch)); });
                             return name;
                         });

// Where two civilizations of a game share a colour in the save, the first
// keeps its entry and the other takes the next free one: Japan and the
// Byzantines in COTM162.
TEST(HistSeries, SharedGameColourIsToldApart)
{
    // This is the save where Japan, civilization 6, and the Byzantines, civilization 9, are both
    // given colour 11.
    const std::vector<uint8_t> &image = realimages::image("COTM162_C3C122_01.SAV");
    ASSERT_FALSE(image.empty());
    const Model model = readModel(image.data(), image.size(), {}).model;
    const Civ *japan = model.find(6);
    const Civ *byzantines = model.find(9);
    ASSERT_TRUE(japan && byzantines);
    EXPECT_EQ(japan->gameColour, 11);
    EXPECT_EQ(byzantines->gameColour, 11);
    EXPECT_EQ(japan->paletteEntry, 11);
    // Japan comes first and keeps 11, so the Byzantines take 12, the next free entry.
    EXPECT_EQ(byzantines->paletteEntry, 12);
    for (const Civ &civ : model.civs)
        if (civ.civ != 9) {
            // Every civilization other than the Byzantines keeps its game colour as its palette
            // entry.
            EXPECT_EQ(civ.paletteEntry, civ.gameColour) << civ.name;
        }
}

}  // namespace
