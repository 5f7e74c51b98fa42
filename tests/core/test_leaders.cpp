// Reading the players' records: the human players from the game's header,
// each slot's colour and contacts from its LEAD record, on the four real
// saves and on images laid out by leaders_writer.h, whole, damaged and cut.
#include "core/civnames.h"
#include "core/leaders.h"
#include "core/scorehistory.h"
#include "core/leaders_writer.h"
#include "real_images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

using leaders::Leader;
using leaders::Leaders;

uint32_t bits(std::initializer_list<int> slots)
{
    uint32_t set = 0;
    for (const int slot : slots)
        set |= uint32_t(1) << slot;
    return set;
}

Leaders read(const civs::Bytes &image)
{
    return leaders::readLeaders(image.data(), image.size());
}

// --- The real saves ---------------------------------------------------------

struct RealCase {
    const char *save;
    std::vector<int32_t> colours;  // slots 0, 1, ... up to the last played
    uint32_t playerMet;            // slot 1's contacts
};

const std::vector<RealCase> RealCases = {
    {"COTM162_C3C122_01.SAV", {0, 2, 5, 7, 3, 25, 11, 8, 6, 11}, bits({2, 3, 4, 5, 6, 7, 8, 9})},
    {"COTM163_C3C122_01.SAV", {0, 4, 6, 5, 8, 31, 16, 10, 3}, bits({2, 3, 4, 5, 6, 7, 8})},
    {"unc-test.sav", {0, 2, 4, 3, 6}, bits({2, 3, 4})},
    {"space-race-victory.SAV", {0, 9, 30, 8, 1, 5, 13, 6, 8}, bits({2, 3, 4, 5, 6, 7, 8})},
};

void PrintTo(const RealCase &c, std::ostream *out)
{
    *out << c.save;
}

class LeadersRealSave : public testing::TestWithParam<RealCase> {};

TEST_P(LeadersRealSave, HumanColoursAndContacts)
{
    const RealCase &c = GetParam();
    const std::vector<uint8_t> &image = realimages::image(c.save);
    ASSERT_FALSE(image.empty());
    const Leaders got = leaders::readLeaders(image.data(), image.size());
    const std::array<int32_t, 32> races = civnames::readPlayerRaces(image.data(), image.size());

    // The header marks civilization 1 alone as human in all four.
    EXPECT_EQ(got.humans, bits({1}));
    for (size_t slot = 0; slot < 32; ++slot) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        const Leader &leader = got.inSlot[slot];
        EXPECT_TRUE(leader.found);
        EXPECT_EQ(leader.race, races[slot]);
        ASSERT_TRUE(leader.colour.has_value());
        ASSERT_TRUE(leader.contacts.has_value());
        EXPECT_EQ(*leader.colour, slot < c.colours.size() ? c.colours[slot] : 0);
        if (slot == 1) {
            EXPECT_EQ(*leader.contacts, c.playerMet);
        }
    }
}

// What no late game can show directly, since none of ours begins at 4000 BC:
// the contacts hold together. Meeting is mutual, no one meets itself, the
// barbarians or an empty slot, and an empty slot has met no one.
TEST_P(LeadersRealSave, ContactsAreMutualAndOnlyBetweenPlayers)
{
    const std::vector<uint8_t> &image = realimages::image(GetParam().save);
    ASSERT_FALSE(image.empty());
    const Leaders got = leaders::readLeaders(image.data(), image.size());
    uint32_t players = 0;
    for (int slot = 1; slot < 32; ++slot)
        if (got.inSlot[size_t(slot)].race >= 0)
            players |= uint32_t(1) << slot;
    int pairs = 0;
    for (int i = 0; i < 32; ++i) {
        const uint32_t met = got.inSlot[size_t(i)].contacts.value_or(0);
        EXPECT_EQ(met & ~players, 0u) << "slot " << i << " has met someone who does not play";
        if (!(players >> i & 1)) {
            EXPECT_EQ(met, 0u) << "slot " << i << " does not play";
        }
        for (int j = 0; j < 32; ++j) {
            const bool ij = met >> j & 1;
            const bool ji = got.inSlot[size_t(j)].contacts.value_or(0) >> i & 1;
            EXPECT_EQ(ij, ji) << i << " and " << j;
            pairs += ij;
        }
    }
    EXPECT_GT(pairs, 0);
}

// Where each slot's LEAD record lies in a real save: its tag, found as the
// reader finds it, after the rules.
std::vector<size_t> leadTags(const std::vector<uint8_t> &image)
{
    const auto word = [&](size_t at) {
        return int32_t(uint32_t(image[at]) | uint32_t(image[at + 1]) << 8 | uint32_t(image[at + 2]) << 16
                       | uint32_t(image[at + 3]) << 24);
    };
    std::vector<size_t> tags;
    const std::string_view bytes(reinterpret_cast<const char *>(image.data()), image.size());
    size_t from = civs::RulesAt + size_t(word(38));
    for (int32_t slot = 0; slot < 32; ++slot) {
        size_t tag = bytes.find("LEAD", from);
        while (tag != std::string_view::npos && word(tag + 8) != slot)
            tag = bytes.find("LEAD", tag + 1);
        if (tag == std::string_view::npos)
            break;
        tags.push_back(tag);
        from = tag + 8 + size_t(word(tag + 4));
    }
    return tags;
}

// The fields around the contacts agree with them: a pair at war (32 bytes
// at T+3356) has met, unless one of them is the barbarians, at war with
// everyone; and the record of 76 bytes a player keeps of each other player
// (at T+412) holds something only for the barbarians and those it has met.
TEST_P(LeadersRealSave, WarAndReputationOnlyBetweenPlayersWhoHaveMet)
{
    const std::vector<uint8_t> &image = realimages::image(GetParam().save);
    ASSERT_FALSE(image.empty());
    const Leaders got = leaders::readLeaders(image.data(), image.size());
    const std::vector<size_t> tags = leadTags(image);
    ASSERT_EQ(tags.size(), 32u);
    int wars = 0, records = 0;
    for (size_t i = 0; i < 32; ++i) {
        const uint32_t met = got.inSlot[i].contacts.value_or(0);
        for (size_t j = 1; j < 32; ++j) {
            const bool atWar = image[tags[i] + 3356 + j] != 0;
            const bool kept = std::any_of(image.begin() + std::ptrdiff_t(tags[i] + 412 + 76 * j),
                                          image.begin() + std::ptrdiff_t(tags[i] + 412 + 76 * (j + 1)),
                                          [](uint8_t b) { return b != 0; });
            if (i > 0) {
                EXPECT_TRUE(!atWar || (met >> j & 1)) << i << " at war with " << j;
                wars += atWar;
            }
            EXPECT_TRUE(!kept || (met >> j & 1)) << i << " keeps a record of " << j;
            records += kept;
        }
    }
    EXPECT_GT(wars + records, 0);
}

// The game's colours are the ones it draws, and it gives them by a rule of
// its own: a race whose default colour no other race of the game has keeps
// it, and the others all take their unique colour. That rule lets two
// civilizations end up with one colour, as in two of these saves.
TEST_P(LeadersRealSave, ColoursFollowTheGamesOwnRule)
{
    const RealCase &c = GetParam();
    const std::vector<uint8_t> &image = realimages::image(c.save);
    ASSERT_FALSE(image.empty());
    const Leaders got = leaders::readLeaders(image.data(), image.size());
    // Default and unique colour of each race of the standard rules, as
    // COTM163 carries them unchanged (COTM162's Austria, race 7, has China's).
    const std::vector<std::pair<int32_t, int32_t>> raceColours = {
        {0, 0}, {1, 1}, {3, 3}, {10, 10}, {1, 13}, {6, 6}, {9, 9}, {5, 15}, {5, 5}, {4, 11}, {7, 7}, {8, 12}, {10, 14}, {4, 4}, {3, 16}, {8, 8}, {2, 2}, {3, 26}, {5, 20}, {8, 31}, {2, 18}, {4, 25}, {7, 30}, {9, 11}, {6, 19}, {5, 20}, {14, 27}, {2, 18}, {8, 17}, {11, 1}, {7, 8}, {6, 5}};
    std::multiset<int32_t> defaults;
    for (int slot = 1; slot < 32; ++slot)
        if (const int32_t race = got.inSlot[size_t(slot)].race; race >= 0)
            defaults.insert(raceColours[size_t(race)].first);
    for (int slot = 1; slot < 32; ++slot) {
        const int32_t race = got.inSlot[size_t(slot)].race;
        if (race < 0)
            continue;
        const auto [own, unique] = raceColours[size_t(race)];
        EXPECT_EQ(got.inSlot[size_t(slot)].colour, defaults.count(own) > 1 ? unique : own) << "slot " << slot;
    }
}

INSTANTIATE_TEST_SUITE_P(Saves, LeadersRealSave, testing::ValuesIn(RealCases),
                         [](const testing::TestParamInfo<RealCase> &info) {
                             std::string name = info.param.save;
                             std::erase_if(name, [](char ch) { return !std::isalnum(uint8_t(ch)); });
                             return name;
                         });

// The header's bit set of the slots still playing sits beside the humans'.
// It is not read, but it is what places the humans' field: in every save it
// holds exactly the barbarians and the civilizations of the history's last
// turn.
TEST(Leaders, HumansFieldSitsBesideTheSlotsStillPlaying)
{
    for (const RealCase &c : RealCases) {
        SCOPED_TRACE(c.save);
        const std::vector<uint8_t> &image = realimages::image(c.save);
        ASSERT_FALSE(image.empty());
        const auto section = history::readScoreSection(image.data(), image.size());
        ASSERT_TRUE(section && !section->entries.empty());
        uint32_t playing = 1;
        for (const history::CivRecord &civ : section->entries.back().civs)
            playing |= uint32_t(1) << civ.id;
        const auto word = [&](size_t at) {
            return uint32_t(image[at]) | uint32_t(image[at + 1]) << 8 | uint32_t(image[at + 2]) << 16
                | uint32_t(image[at + 3]) << 24;
        };
        // Right after the rules, which begin at 562 and whose length is at 38.
        const size_t game = civs::RulesAt + word(38);
        ASSERT_LT(game + 88, image.size());
        ASSERT_EQ(std::string(image.begin() + std::ptrdiff_t(game), image.begin() + std::ptrdiff_t(game) + 4), "GAME");
        EXPECT_EQ(word(game + 84), playing);
        EXPECT_EQ(leaders::readLeaders(image.data(), image.size()).humans, word(game + 80));
    }
}

// --- Laid-out images ----------------------------------------------------------

TEST(Leaders, ReadsEveryPlayerOfALaidOutSave)
{
    const civs::Bytes image = leads::saveImage(
        {{1, 16, 2, {2, 3}}, {2, 21, 25, {1}}, {3, 17, 3, {1}}, {5, 4, 31, {}}}, bits({1, 3}));
    const Leaders got = read(image);
    EXPECT_EQ(got.humans, bits({1, 3}));
    EXPECT_EQ(got.inSlot[1], (Leader{true, 16, 2, bits({2, 3})}));
    EXPECT_EQ(got.inSlot[2], (Leader{true, 21, 25, bits({1})}));
    EXPECT_EQ(got.inSlot[3], (Leader{true, 17, 3, bits({1})}));
    EXPECT_EQ(got.inSlot[4], (Leader{true, -1, 0, 0}));
    EXPECT_EQ(got.inSlot[5], (Leader{true, 4, 31, 0}));
    EXPECT_EQ(got.inSlot[31], (Leader{true, -1, 0, 0}));
}

// Bit 0 of a contact is the contact: the real saves hold 1, 5 and 29 there.
TEST(Leaders, ContactIsBitZeroOfItsNumber)
{
    struct Case {
        int32_t value;
        bool met;
    };
    for (const Case c : {Case{1, true}, Case{3, true}, Case{5, true}, Case{29, true}, Case{-1, true},
                         Case{2, false}, Case{4, false}, Case{int32_t(0x80000000), false}}) {
        SCOPED_TRACE(c.value);
        leads::Player player{1, 16, 2, {7, 31}};
        player.contactValue = c.value;
        const Leaders got = read(leads::saveImage({player}, bits({1})));
        EXPECT_EQ(got.inSlot[1].contacts, c.met ? bits({7, 31}) : 0u);
    }
}

// A record whose length is not Conquests' is another layout: its race is
// read, its colour and contacts are not, and the walk goes on by its length.
TEST(Leaders, OtherLayoutsGiveTheRaceAlone)
{
    for (const int32_t length : {8, 120, leads::ConquestsLength - 4, leads::ConquestsLength + 4}) {
        SCOPED_TRACE(length);
        leads::Player odd{2, 21, 25, {1}};
        odd.length = length;
        const Leaders got = read(leads::saveImage({{1, 16, 2, {2}}, odd, {3, 17, 3, {1}}}, bits({1})));
        EXPECT_EQ(got.inSlot[1], (Leader{true, 16, 2, bits({2})}));
        EXPECT_EQ(got.inSlot[2], (Leader{true, 21, std::nullopt, std::nullopt}));
        EXPECT_EQ(got.inSlot[3], (Leader{true, 17, 3, bits({1})}));
    }
}

// The image may end anywhere: a record read needs all of its fixed part,
// the last byte included; the walk stops at the first slot it cannot find.
TEST(Leaders, ImageCutShortEndsTheWalk)
{
    const civs::Bytes whole = leads::saveImage({{1, 16, 2, {2}}, {2, 21, 25, {1}}}, bits({1}));
    const size_t slotTwoEnd = leads::leadAt(2) + 8 + size_t(leads::ConquestsLength);

    civs::Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(slotTwoEnd));
    Leaders got = read(cut);
    EXPECT_EQ(got.inSlot[2], (Leader{true, 21, 25, bits({1})}));
    EXPECT_FALSE(got.inSlot[3].found);

    cut.pop_back();
    got = read(cut);
    EXPECT_EQ(got.inSlot[1], (Leader{true, 16, 2, bits({2})}));
    EXPECT_EQ(got.inSlot[2], (Leader{true, 21, std::nullopt, std::nullopt}));
    EXPECT_FALSE(got.inSlot[3].found);

    // Cut inside slot 2's head: it is not found at all.
    cut.resize(leads::leadAt(2) + 15);
    got = read(cut);
    EXPECT_TRUE(got.inSlot[1].found);
    EXPECT_FALSE(got.inSlot[2].found);
}

TEST(Leaders, MissingSlotEndsTheWalk)
{
    civs::Bytes image = leads::saveImage({{1, 16, 2, {2}}, {2, 21, 25, {1}}, {3, 17, 3, {1}}}, bits({1}));
    civs::putInt32(image, leads::leadAt(2) + 8, 7);  // slot 2's record now says slot 7
    const Leaders got = read(image);
    EXPECT_TRUE(got.inSlot[1].found);
    for (size_t slot = 2; slot < 32; ++slot)
        EXPECT_FALSE(got.inSlot[slot].found) << slot;
}

// A length past the image's end is no record to walk by: the reader takes
// the head and stops after it.
TEST(Leaders, LengthPastTheImageStopsAfterTheHead)
{
    civs::Bytes image = leads::saveImage({{1, 16, 2, {2}}, {2, 21, 25, {1}}}, bits({1}));
    civs::putInt32(image, leads::leadAt(1) + 4, 0x7FFFFFFF);
    const Leaders got = read(image);
    EXPECT_EQ(got.inSlot[1], (Leader{true, 16, std::nullopt, std::nullopt}));
    EXPECT_FALSE(got.inSlot[2].found);
}

TEST(Leaders, HumansNeedTheGameSectionWhole)
{
    civs::Bytes image = leads::saveImage({{1, 16, 2, {}}}, bits({1, 4}));
    EXPECT_EQ(read(image).humans, bits({1, 4}));

    civs::putInt32(image, leads::gameAt() + 4, 87);  // too short to hold the field
    EXPECT_EQ(read(image).humans, std::nullopt);
    civs::putInt32(image, leads::gameAt() + 4, 88);
    EXPECT_EQ(read(image).humans, bits({1, 4}));

    civs::Bytes cut(image.begin(), image.begin() + std::ptrdiff_t(leads::gameAt() + 84));
    EXPECT_EQ(read(cut).humans, bits({1, 4}));
    cut.pop_back();
    EXPECT_EQ(read(cut).humans, std::nullopt);
}

TEST(Leaders, NothingWithoutTheRulesHeader)
{
    civs::Bytes image = leads::saveImage({{1, 16, 2, {2}}}, bits({1}));
    image[civs::BicAt] = 'X';  // "BIC " is gone
    const Leaders got = read(image);
    EXPECT_EQ(got, Leaders{});
    EXPECT_EQ(leaders::readLeaders(nullptr, 0), Leaders{});
}

}  // namespace
