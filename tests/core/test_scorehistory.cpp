// The score-history reader on small images built byte by byte, one row per
// case a user or a damaged save could bring. The real saves are read in
// test_savefile.cpp.
#include "core/scorehistory.h"

#include "core/history_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// gtest prints an entry that differs field by field.
namespace history {

// gtest finds this printer by argument-dependent lookup because it sits in the same namespace as
// Entry, so a failed entry comparison shows the turn, the year and each civilization's fields
// instead of raw bytes.
void PrintTo(const Entry &entry, std::ostream *out)
{
    *out << "turn " << entry.turn << ", year " << entry.year << ":";
    for (const CivRecord &civ : entry.civs) {
        *out << " {" << civ.id << ' ' << civ.power << ' ' << civ.score << ' ' << civ.culture;
        // Victory points are optional and printed only when the entry carries them, which the
        // cases tie to the images written with a fifth array per civilization.
        if (civ.victoryPoints)
            *out << ' ' << *civ.victoryPoints;
        *out << '}';
    }
}

} // namespace history

namespace {

// Slots the reader must leave alone are filled with this value beforehand. It differs from the 0
// the reader writes into slots past the history, so a test can tell "never written" from
// "cleared".
constexpr int32_t Untouched = 0x5A5A5A5A;

using Image = HistoryWriter;  // a save image with a score-history section

// Forwards to the writer's list of the first count civilizations at turn t. The malformed cases
// pass the list to entry() together with a separate count that disagrees with it.
HistoryWriter::List civs(int count, int t)
{
    return HistoryWriter::civs(count, t);
}

// What the window does with an image: the section, then civilization 1's
// table. False, with the table untouched, when there is no tag.
bool loadTable(const uint8_t *image, size_t length, chart::ScoreTable &slots)
{
    // Without a section, as in the NoTag, EmptyImage or TagIsTheLastFourBytes cases, the reader
    // gives nullopt and the table is not filled at all.
    const std::optional<history::ScoreSection> section = history::readScoreSection(image, length);
    if (section)
        history::fillScoreTable(*section, slots);
    // The answer depends only on whether a section was found, not on how many entries it held; a
    // tag followed by nothing usable still returns true.
    return section.has_value();
}

// One row of the table test: an image, whether a tag is expected, and the values slots 1 onward
// should hold.
struct Case {
    std::string name;
    std::vector<uint8_t> image;
    bool found;                  // a tag is taken
    // Every slot after the listed values is expected to be 0, and a row expecting no tag expects
    // every slot untouched.
    std::vector<int32_t> slots;  // slots 1, 2, ...; 0 after them
};

// Civilization 1's scores for turns first to last - 1 (see civs()).
std::vector<int32_t> playerScores(int first, int last)
{
    // Example: playerScores(0, 3) gives {1000, 1001, 1002}, civilization 1's scores for turns 0 to
    // 2.
    std::vector<int32_t> scores;
    for (int t = first; t < last; ++t)
        scores.push_back(1000 + t);
    return scores;
}

std::vector<Case> cases()
{
    // "CIV3", two bytes and "GAME" make 10 bytes, so the tag starts at offset 10, which is not a
    // multiple of four.
    const std::string lead = "CIV3\x01\x02GAME";  // some bytes before the section, tag unaligned
    // Across these rows, a count of n fills slots with entries 0 to n - 2 and never reads the
    // newest entry. No more than 540 values are taken, and a negative count reads as no entries.
    return {
        // Entry counts.
        {"CountZero", Image().raw(lead).hist(0).turns(8, 0, 5).done(), true, {}},
        {"CountOne", Image().raw(lead).hist(1).turns(8, 0, 1).done(), true, {}},
        {"CountTwoTakesEntryZero", Image().raw(lead).hist(2).turns(8, 0, 2).done(), true,
         playerScores(0, 1)},
        {"Count100TakesEntries0To98", Image().raw(lead).hist(100).turns(8, 0, 100).done(), true,
         playerScores(0, 99)},
        {"Count541FillsEverySlot", Image().raw(lead).hist(541).turns(4, 0, 541).done(), true,
         playerScores(0, 540)},
        {"Count600StopsAt540", Image().raw(lead).hist(600).turns(8, 0, 600).done(), true,
         playerScores(0, 540)},
        {"NegativeCountReadsAsZero", Image().raw(lead).hist(-5).turns(8, 0, 5).done(), true, {}},
        {"CountFFFFFFFF", Image().raw(lead).hist(0xFFFFFFFF).turns(8, 0, 5).done(), true, {}},
        {"Count80000000", Image().raw(lead).hist(0x80000000).turns(8, 0, 5).done(), true, {}},
        {"CountBeyondTheEntriesEndsAtImageEnd",
         Image().raw(lead).hist(0x7FFFFFFF).turns(8, 0, 30).done(), true, playerScores(0, 30)},

        // Eliminations and where civilization 1 stands.
        {"EliminationShortensLaterEntries",
         Image().raw(lead).hist(40).turns(9, 0, 15).turns(7, 15, 30).turns(2, 30, 40).done(),
         true, playerScores(0, 39)},
        {"PlayerFoundByIdNotPosition",
         Image().raw(lead).hist(4)
             .entry({{3, 30}, {1, 10}, {2, 20}})
             .entry({{2, 21}, {3, 31}, {1, 11}})
             .entry({{1, 12}, {3, 32}})
             .entry({{1, 13}})
             .done(),
         true, {10, 11, 12}},
        {"PlayerMissingEndsTheHistory",
         Image().raw(lead).hist(10).turns(3, 0, 5).entry({{2, 2005}, {3, 3005}}).turns(3, 6, 10)
             .done(),
         true, playerScores(0, 5)},
        {"EmptyEntryEndsTheHistory",
         Image().raw(lead).hist(10).turns(3, 0, 3).entry({}).turns(3, 4, 10).done(), true,
         playerScores(0, 3)},
        {"MissingPlayerInTheNewestEntryIsNotRead",
         Image().raw(lead).hist(4).turns(3, 0, 3).entry({{2, 1}}).done(), true,
         playerScores(0, 3)},

        // Games with victory points: a fifth array per civilization.
        {"VictoryPointsWithEliminations",
         Image().raw(lead).arrays(5).hist(40).turns(9, 0, 15).turns(7, 15, 30).turns(2, 30, 40)
             .done(),
         true, playerScores(0, 39)},
        {"VictoryPointsPlayerListedLast",
         Image().raw(lead).arrays(5).hist(30).turnsPlayerLast(8, 0, 10).turnsPlayerLast(5, 10, 30)
             .done(),
         true, playerScores(0, 29)},
        {"VictoryPointsCount600StopsAt540",
         Image().raw(lead).arrays(5).hist(600).turns(3, 0, 600).done(), true, playerScores(0, 540)},
        {"VictoryPointsPlayerMissingEndsTheHistory",
         Image().raw(lead).arrays(5).hist(10).turns(3, 0, 5).entry({{2, 2005}, {3, 3005}})
             .turns(3, 6, 10).done(),
         true, playerScores(0, 5)},

        // The turn numbers: entry j holds turn j.
        {"TurnOutOfStepEndsTheHistory",
         Image().raw(lead).hist(10).turns(4, 0, 5).nextTurn(6).turns(4, 6, 10).done(), true,
         playerScores(0, 5)},
        {"VictoryPointsTurnOutOfStepEndsTheHistory",
         Image().raw(lead).arrays(5).hist(10).turns(4, 0, 5).nextTurn(4).turns(4, 5, 10).done(),
         true, playerScores(0, 5)},
        {"FirstEntryNotTurnZero", Image().raw(lead).hist(5).nextTurn(1).turns(4, 0, 5).done(),
         true, {}},

        // Malformed entries.
        {"CountMinusOneEndsTheHistory",
         Image().raw(lead).hist(10).turns(3, 0, 3).entry(civs(3, 3), -1).turns(3, 4, 10).done(),
         true, playerScores(0, 3)},
        {"Count33EndsTheHistory",
         Image().raw(lead).hist(10).turns(3, 0, 3).entry(civs(33, 3)).turns(3, 4, 10).done(),
         true, playerScores(0, 3)},
        {"Count32IsRead", Image().raw(lead).hist(3).turns(32, 0, 3).done(), true,
         playerScores(0, 2)},
        {"CountRunningPastTheImageEndsTheHistory",
         Image().raw(lead).hist(3).turns(2, 0, 1).entry(civs(2, 1), 20).done(), true,
         playerScores(0, 1)},
        {"EntryCutOffByImageEnd",
         Image().raw(lead).hist(10).turns(5, 0, 6).cut(1).done(), true, playerScores(0, 5)},
        {"EntryHeadCutOff", Image().raw(lead).hist(10).turns(5, 0, 6).int32(6).int32(0).done(),
         true, playerScores(0, 6)},
        {"ImageEndsRightAfterAnEntry", Image().raw(lead).hist(10).turns(5, 0, 4).done(), true,
         playerScores(0, 4)},

        // The tag.
        {"NoTag", Image().raw(lead).raw("HIS").int32(5).done(), false, {}},
        {"TagIsTheLastFourBytes", Image().raw(lead).raw("HIST").done(), false, {}},
        {"TagWithOneByteAfterIsTaken", Image().raw(lead).raw("HIST").bytes({9}).done(), true, {}},
        {"TagWithCountCutOff", Image().raw("HIST").bytes({9, 0, 0}).done(), true, {}},
        {"SectionEndsBeforeItsFirstEntry", Image().raw("HIST").int32(5).bytes({1, 2}).done(),
         true, {}},
        {"TagAloneAtTheStart", Image().hist(3).done(), true, {}},
        {"EmptyImage", {}, false, {}},
        {"OneByte", Image().raw("H").done(), false, {}},
        {"FourBytes", Image().raw("HIST").done(), false, {}},
        {"PartTagsBeforeTheTag", Image().raw("CHHIHISHHIS").hist(3).turns(2, 0, 3).done(), true,
         playerScores(0, 2)},
        {"TwoTagsFirstWins",
         Image().raw(lead).hist(3).entry({{1, 7}}).entry({{1, 8}}).entry({{1, 9}})
             .hist(3).turns(4, 0, 3).done(),
         true, {7, 8}},
        {"FirstTagInsideOtherDataWins",
         Image().raw(lead).raw("HISTORY OF THE WORLD").hist(3).turns(4, 0, 3).done(), true, {}},

        // Score values taken as signed 32-bit numbers.
        {"ScoresFFFFFFFFAnd80000000",
         Image().raw(lead).hist(4)
             .entry({{1, -1}})
             .entry({{1, INT32_MIN}})
             .entry({{1, INT32_MAX}})
             .entry({{1, 5}})
             .done(),
         true, {-1, INT32_MIN, INT32_MAX}},
        {"ZeroScoreDoesNotEndTheHistory",
         Image().raw(lead).hist(5).entry({{1, 0}}).entry({{1, 0}}).entry({{1, 4}})
             .entry({{1, 0}}).entry({{1, 0}}).done(),
         true, {0, 0, 4, 0}},
    };
}

// The fixture is empty; it exists only to carry Case as the parameter type.
class ReadScoreHistory : public testing::TestWithParam<Case> {};

TEST_P(ReadScoreHistory, FillsTheTable)
{
    // Each row runs once with its own Case, taken from cases() through the instantiation below.
    const Case &c = GetParam();
    // An exactly sized copy, so that a read past the image trips the sanitizers.
    auto image = std::make_unique<uint8_t[]>(c.image.size());
    // An empty image leaves nothing to copy, and memcpy is skipped because data() of an empty
    // vector may be null, where memcpy has undefined behaviour even for zero bytes.
    if (!c.image.empty())
        std::memcpy(image.get(), c.image.data(), c.image.size());

    chart::ScoreTable slots;
    slots.fill(Untouched);
    EXPECT_EQ(loadTable(image.get(), c.image.size(), slots), c.found);

    // Slot 0 is never part of the history, so it keeps the sentinel whether or not a tag was
    // found.
    EXPECT_EQ(slots[0], Untouched);
    // The table runs from 0 to chart::Entries inclusive, with slot i holding the entry for turn i
    // - 1.
    for (int i = 1; i <= chart::Entries; ++i) {
        int32_t want = 0;
        // With no tag the table must be left as it was, so every slot keeps the sentinel rather
        // than being zeroed.
        if (!c.found)
            want = Untouched;
        else if (size_t(i) <= c.slots.size())
            want = c.slots[size_t(i) - 1];
        // ASSERT stops at the first wrong slot, so a broken row reports one slot instead of
        // hundreds.
        ASSERT_EQ(slots[size_t(i)], want) << "slot " << i;
    }
}

// The row's name becomes the test's name, so names must be unique and made only of letters, digits
// and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Images, ReadScoreHistory, testing::ValuesIn(cases()),
                         [](const auto &info) { return info.param.name; });

// A second read replaces every slot: a long game loaded after a short one
// leaves nothing of it behind, and the reverse.
TEST(ReadScoreHistoryAgain, ReplacesAnEarlierTable)
{
    const std::vector<uint8_t> longGame = Image().hist(300).turns(6, 0, 300).done();
    const std::vector<uint8_t> shortGame = Image().hist(11).turns(6, 0, 11).done();

    // Example: the long game puts 1298, the score for turn 298, into slot 299. The short game
    // writes slots 1 to 10 (1000 to 1009) and must zero slots 11 to 299 left over from the long
    // game.
    chart::ScoreTable slots{};
    ASSERT_TRUE(loadTable(longGame.data(), longGame.size(), slots));
    ASSERT_EQ(slots[299], 1298);
    ASSERT_TRUE(loadTable(shortGame.data(), shortGame.size(), slots));
    EXPECT_EQ(slots[10], 1009);
    EXPECT_EQ(slots[11], 0);
    EXPECT_EQ(slots[299], 0);
}

// Every civilization's entries, as the section holds them.

struct SectionCase {
    // Here the writer is kept itself rather than its bytes, so that the test can compare each read
    // entry against written().
    std::string name;
    HistoryWriter writer;
    // This is 4 or 5. Rows whose writer wrote five arrays but expect 4 show the reader settling on
    // four when the entries do not tell the shapes apart, such as when every entry is empty.
    int arraysPerCiv;  // the shape the reader should take
    // This count includes the newest entry and entries that no longer list civilization 1, since
    // the section keeps every civilization; only the table stops at them.
    size_t entries;    // how many of the written entries it should read
};

std::vector<SectionCase> sectionCases()
{
    const std::string lead = "CIV3\x01\x02GAME";
    return {
        // The whole section, in both shapes.
        {"FourArraysEliminationsPlayerLast",
         Image().raw(lead).hist(40).turnsPlayerLast(9, 0, 12).turnsPlayerLast(7, 12, 25)
             .turns(3, 25, 40),
         4, 40},
        {"FiveArraysEliminationsPlayerLast",
         Image().raw(lead).arrays(5).hist(40).turnsPlayerLast(9, 0, 12)
             .turnsPlayerLast(7, 12, 25).turns(3, 25, 40),
         5, 40},
        {"FiveArraysOneCivilization", Image().raw(lead).arrays(5).hist(20).turns(1, 0, 20), 5, 20},
        {"FiveArrays32Civilizations", Image().raw(lead).arrays(5).hist(3).turns(32, 0, 3), 5, 3},
        {"NewestEntryIsRead", Image().raw(lead).hist(3).turns(2, 0, 3), 4, 3},
        {"EntriesPastTheCountAreNotRead", Image().raw(lead).arrays(5).hist(3).turns(2, 0, 6), 5,
         3},
        {"EntryWithoutThePlayerIsKept",
         Image().raw(lead).hist(6).turns(3, 0, 3).entry({{2, 2003}, {3, 3003}}).turns(3, 4, 6), 4,
         6},
        {"CountZero", Image().raw(lead).hist(0).turns(3, 0, 3), 4, 0},
        {"NegativeCount", Image().raw(lead).arrays(5).hist(-1).turns(3, 0, 3), 4, 0},

        // Which shape, when the turns do not settle it.
        {"EveryEntryEmptyTakesFour",
         Image().raw(lead).arrays(5).hist(5).entry({}).entry({}).entry({}).entry({}).entry({}), 4,
         5},
        {"NeitherChainsAllTieTakesFour",
         Image().raw(lead).arrays(5).hist(5).entry({}).entry(civs(33, 1)).turns(3, 2, 5), 4, 1},
        {"NeitherChainsAllLongerWalkWins",
         Image().raw(lead).arrays(5).hist(0x7FFFFFFF).turns(6, 0, 30), 5, 30},

        // Where the history ends early.
        {"FiveArraysCount33EndsTheHistory",
         Image().raw(lead).arrays(5).hist(10).turns(3, 0, 4).entry(civs(3, 4), 33).turns(3, 5, 10),
         5, 4},
        {"FiveArraysCountMinusOneEndsTheHistory",
         Image().raw(lead).arrays(5).hist(10).turns(3, 0, 4).entry(civs(3, 4), -1).turns(3, 5, 10),
         5, 4},
        {"FiveArraysCutOffByImageEnd",
         Image().raw(lead).arrays(5).hist(10).turns(5, 0, 6).cut(1), 5, 5},
        {"FourArraysTurnOutOfStep",
         Image().raw(lead).hist(10).turns(4, 0, 5).nextTurn(6).turns(4, 6, 10), 4, 5},
        {"FiveArraysTurnRepeated",
         Image().raw(lead).arrays(5).hist(10).turns(4, 0, 5).nextTurn(4).turns(4, 5, 10), 5, 5},
    };
}

// The fixture is empty; it carries SectionCase as the parameter.
class ReadScoreSection : public testing::TestWithParam<SectionCase> {};

TEST_P(ReadScoreSection, ReadsEveryCivilizationInTheShapeTheTurnsShow)
{
    const SectionCase &c = GetParam();
    // Every row writes a tag, so the image is never empty and the copy below needs no guard.
    const std::vector<uint8_t> bytes = c.writer.done();
    auto image = std::make_unique<uint8_t[]>(bytes.size());
    std::memcpy(image.get(), bytes.data(), bytes.size());

    const std::optional<history::ScoreSection> section =
        history::readScoreSection(image.get(), bytes.size());
    ASSERT_TRUE(section);
    EXPECT_EQ(section->arraysPerCiv, c.arraysPerCiv);
    ASSERT_EQ(section->entries.size(), c.entries);
    for (size_t j = 0; j < c.entries; ++j)
        ASSERT_EQ(section->entries[j], c.writer.written()[j]) << "entry " << j;
    // The claimed count stays signed; only a non-negative claim is converted for the comparison.
    // Example: NegativeCount claims -1 and reads 0 entries, so complete() must be false, while
    // EntriesPastTheCountAreNotRead claims 3 and reads 3, so complete() must be true.
    const int32_t claimed = section->claimedEntries;
    EXPECT_EQ(section->complete(), claimed >= 0 && size_t(claimed) == c.entries);
}

INSTANTIATE_TEST_SUITE_P(Images, ReadScoreSection, testing::ValuesIn(sectionCases()),
                         [](const auto &info) { return info.param.name; });

// The count is taken when its four bytes are the image's last, so that a
// history cut off right after it still says how many entries it claims; an
// image that ends inside the count claims none.
TEST(ReadScoreSectionAtTheEnd, TakesACountThatEndsTheImage)
{
    // "CIV3", the tag and four count bytes make a 12-byte image; cut(drop) removes that many bytes
    // from its end.
    const struct {
        const char *what;
        size_t drop;  // bytes cut off the image's end
        int32_t claimed;
    } cases[] = {
        {"the count's last byte ends the image", 0, 0x0102},
        {"the image ends inside the count", 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> image = Image().raw("CIV3").raw("HIST").int32(0x0102).cut(c.drop).done();
        const std::optional<history::ScoreSection> section = history::readScoreSection(image.data(), image.size());
        ASSERT_TRUE(section);
        EXPECT_EQ(section->claimedEntries, c.claimed);
        EXPECT_TRUE(section->entries.empty());
        EXPECT_EQ(section->complete(), c.claimed == 0);
    }
}

// Any civilization's table, as --civ prints it: its scores until the first
// entry that no longer lists it.
TEST(FillScoreTable, TakesAnyCivilizationUntilItIsEliminated)
{
    HistoryWriter writer;
    // The writer is named here rather than chained from a temporary, because its section is both
    // written out and read back once.
    writer.arrays(5).hist(20).turnsPlayerLast(5, 0, 8).turns(3, 8, 20);
    const std::vector<uint8_t> bytes = writer.done();
    const std::optional<history::ScoreSection> section =
        history::readScoreSection(bytes.data(), bytes.size());
    ASSERT_TRUE(section);

    const struct {
        int32_t civ;
        int lastSlot;  // slots 1 to it hold the civilization's scores, 0 after
    } cases[] = {{1, 19}, {3, 19}, {4, 8}, {5, 8}, {6, 0}, {0, 0}, {-1, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.civ);
        chart::ScoreTable slots;
        slots.fill(Untouched);
        // The third argument picks the civilization by id; loadTable's two-argument call is the
        // one the table rows show reading civilization 1.
        history::fillScoreTable(*section, slots, c.civ);
        EXPECT_EQ(slots[0], Untouched);
        for (int i = 1; i <= chart::Entries; ++i) {
            // Civilization c scores c * 1000 + turn. For example, civilization 4 in slot 3 expects
            // 4002, and in slot 9 expects 0.
            const int32_t want = i <= c.lastSlot ? c.civ * 1000 + (i - 1) : 0;
            ASSERT_EQ(slots[size_t(i)], want) << "slot " << i;
        }
    }
}

} // namespace
