// Naming the civilizations of a save: scenario-like saves that carry their
// own rules, saves on the standard rules, damaged and hostile rules and LEAD
// records, the installed game's conquests.biq, the four real saves, and
// picking a civilization by number or name.
#include "core/civs_writer.h"
#include "core/civnames.h"
#include "core/filenames.h"
#include "core/savefile.h"
#include "core/scorehistory.h"
#include "implode_writer.h"
#include "support/support.h"
#include "wine_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace civnames {

void PrintTo(const CivName &civ, std::ostream *out)
{
    *out << "civ " << civ.civ << " (race " << civ.race << "): " << civ.name << " | " << civ.noun << " | "
         << civ.adjective << " | " << civ.leader << " | colour "
         << (civ.colour ? std::to_string(*civ.colour) : "-") << " | " << sourceTag(civ.source);
}

} // namespace civnames

namespace {

namespace fs = std::filesystem;

using civnames::CivChoice;
using civnames::CivName;
using civnames::Race;
using civnames::Races;
using civnames::Source;
using civs::Bytes;
using civs::RaceRecord;

// The rules of a scenario laid out like the Tokugawa game's: its own order,
// so that the standard civilizations' numbers (5 Germany, 8 America) would
// name its players wrongly.
const std::vector<RaceRecord> ScenarioRaces = {
    civs::barbarians(),
    {"Mycenae", "Mycenaeans", "Mycenaean", "Agamemnon", 1},
    {"Hatti", "Hittites", "Hittite", "Suppiluliuma", 2},
    {"Sumer", "Sumerians", "Sumerian", "Gilgamesh", 3},
    {"Elam", "Elamites", "Elamite", "Humban", 11},
    {"Russia", "Russians", "Russian", "Catherine", 9},
    {"Ålborg", "Ålborgers", "Ålborg", "Svend", 12},
    {"Ur", "Urites", "Urite", "Ur-Nammu", 13},
    {"Japan", "Japanese", "Japanese", "Tokugawa", 4},
    {"Punt", "Puntites", "Puntite", "Parahu", 14},
};

Bytes scenarioSection()
{
    return civs::raceSection(ScenarioRaces);
}

// A save of three civilizations whose slots 1 to 3 play these races.
Bytes scenarioSave(const std::vector<int32_t> &slots, const Bytes &section = scenarioSection())
{
    return civs::saveImage(civs::rulesCopy(section), slots, civs::scoreHistory(3, 4));
}

Bytes standardSave(const std::vector<int32_t> &slots)
{
    return civs::saveImage(civs::rulesCopy(), slots, civs::scoreHistory(3, 4));
}

// The installed game never asked for: a test fails if it is.
const civnames::RulesLoader NoGame = [] { return std::optional<Races>(); };

std::vector<CivName> named(const Bytes &image, const civnames::RulesLoader &game = NoGame)
{
    const std::optional<history::ScoreSection> section = history::readScoreSection(image.data(), image.size());
    EXPECT_TRUE(section.has_value());
    if (!section)
        return {};
    return civnames::nameCivs(image.data(), image.size(), *section, game);
}

// What a row of the command line's civs table shows, enough to tell the
// sources apart.
struct Row {
    int32_t civ;
    std::string name;
    Source source;

    bool operator==(const Row &) const = default;
};

void PrintTo(const Row &row, std::ostream *out)
{
    *out << row.civ << ' ' << row.name << ' ' << civnames::sourceTag(row.source);
}

std::vector<Row> rows(const std::vector<CivName> &civs)
{
    std::vector<Row> result;
    for (const CivName &civ : civs)
        result.push_back({civ.civ, civ.name, civ.source});
    return result;
}

const std::vector<Row> Unnamed = {{1, "civ 1", Source::None}, {2, "civ 2", Source::None}, {3, "civ 3", Source::None}};

// The installed game's rules in tests: ten races called "Game 0" to "Game 9".
Races gameRaces()
{
    Races races;
    for (int i = 0; i < 10; ++i)
        races.push_back({"Game " + std::to_string(i), "Gamers", "Gamish", "Gamer", i});
    return races;
}

TEST(CivNames, ScenarioNamesItsPlayersFromItsOwnRules)
{
    int gameAsked = 0;
    const Bytes image = scenarioSave({0, 8, 5});
    const std::vector<CivName> civs = named(image, [&] {
        ++gameAsked;
        return std::optional<Races>(gameRaces());
    });
    const std::vector<CivName> want = {
        {1, 8, "Japan", "Japanese", "Japanese", "Tokugawa", 4, Source::Save},
        {2, 5, "Russia", "Russians", "Russian", "Catherine", 9, Source::Save},
        {3, -1, "civ 3", "", "", "", std::nullopt, Source::None},
    };
    EXPECT_EQ(civs, want);
    EXPECT_EQ(gameAsked, 0);
}

struct NameCase {
    const char *name;
    Bytes image;
    std::optional<Races> game;  // the installed game's rules
    std::vector<Row> want;
};

void PrintTo(const NameCase &c, std::ostream *out)
{
    *out << c.name;
}

class CivNamesSources : public testing::TestWithParam<NameCase> {};

TEST_P(CivNamesSources, NameEachCivilizationFromTheFirstSourceThatCan)
{
    const NameCase &c = GetParam();
    const std::optional<Races> game = c.game;
    EXPECT_EQ(rows(named(c.image, [game] { return game; })), c.want);
}

std::vector<NameCase> sourceCases()
{
    std::vector<RaceRecord> unnamedJapan = ScenarioRaces;
    unnamedJapan[8].name.clear();
    const Row japan{1, "Japan", Source::Save};
    const Row russia{2, "Russia", Source::Save};
    const Row standardJapan{1, "Japan", Source::Standard};
    const Row standardRussia{2, "Russia", Source::Standard};
    const Row standardMaya{3, "Maya", Source::Standard};
    const Row none1{1, "civ 1", Source::None};
    const Row none2{2, "civ 2", Source::None};
    const Row none3{3, "civ 3", Source::None};
    const Races tooFew = {{"Barbarians", "", "", "", 0}, {"Game Rome", "Romans", "Roman", "Caesar", 1}};
    const Races emptyName = {{"Barbarians", "", "", "", 0}, {"", "", "", "", 1}};
    return {
        {"ScenarioRules", scenarioSave({0, 8, 5, 1}), std::nullopt,
         {japan, russia, {3, "Mycenae", Source::Save}}},
        {"ScenarioRulesBeforeTheGames", scenarioSave({0, 8, 5, 1}), gameRaces(),
         {japan, russia, {3, "Mycenae", Source::Save}}},
        {"StandardRules", standardSave({0, 9, 6, 31}), std::nullopt,
         {standardJapan, standardRussia, standardMaya}},
        {"InstalledGameBeforeStandard", standardSave({0, 9, 6, 31}), gameRaces(),
         {{1, "Game 9", Source::Game}, {2, "Game 6", Source::Game}, standardMaya}},
        {"EmptySlotAndSlotNeverWritten", scenarioSave({0, 8, -1}), std::nullopt, {japan, none2, none3}},
        // A scenario's rules alone name its players: race 12 would be Persia
        // in the standard table, and wrong here.
        {"RaceBeyondTheScenariosRules", scenarioSave({0, 8, 12, 10}), gameRaces(), {japan, none2, none3}},
        {"RaceBeyondTheStandardTable", standardSave({0, 9, 32, 31}), std::nullopt,
         {standardJapan, none2, standardMaya}},
        {"RaceWithoutAName", scenarioSave({0, 8, 5}, civs::raceSection(unnamedJapan)), std::nullopt,
         {none1, russia, none3}},
        {"RulesFileNamingTooFewRaces", standardSave({0, 9, 6, 31}), tooFew,
         {standardJapan, standardRussia, standardMaya}},
        {"EmptyNameInTheInstalledGame", standardSave({0, 1, 6}), emptyName,
         {{1, "Rome", Source::Standard}, standardRussia, none3}},
    };
}

INSTANTIATE_TEST_SUITE_P(Saves, CivNamesSources, testing::ValuesIn(sourceCases()),
                         [](const testing::TestParamInfo<NameCase> &info) { return std::string(info.param.name); });

// Damaged or hostile rules in a scenario save whose slots 1 and 2 play races
// 1 and 8: the rules are the save's own, so what cannot be read there stays
// "civ N", whatever the standard table would say; nothing is read outside
// the image.
struct DamageCase {
    const char *name;
    std::function<void(Bytes &section)> damage;
    std::vector<Row> want;
};

void PrintTo(const DamageCase &c, std::ostream *out)
{
    *out << c.name;
}

class CivNamesDamagedRules : public testing::TestWithParam<DamageCase> {};

TEST_P(CivNamesDamagedRules, GiveCivNWhereTheyCannotBeRead)
{
    const DamageCase &c = GetParam();
    Bytes section = scenarioSection();
    c.damage(section);
    const Bytes image = scenarioSave({0, 1, 8}, section);
    EXPECT_EQ(rows(named(image, [] { return std::optional<Races>(gameRaces()); })), c.want);
    EXPECT_TRUE(civnames::readSaveRules(image.data(), image.size()).carried);
}

std::vector<DamageCase> damageCases()
{
    const auto inRecord = [](size_t record, size_t at, int64_t value) {
        return [record, at, value](Bytes &section) {
            civs::putInt32(section, civs::recordAt(ScenarioRaces, record) + at, value);
        };
    };
    const RaceRecord &first = ScenarioRaces[0];
    const RaceRecord &third = ScenarioRaces[2];
    const size_t firstLength = civs::raceRecord(first).size() - 4;
    const std::vector<Row> bothNamed = {
        {1, "Mycenae", Source::Save}, {2, "Japan", Source::Save}, {3, "civ 3", Source::None}};
    const std::vector<Row> firstNamed = {
        {1, "Mycenae", Source::Save}, {2, "civ 2", Source::None}, {3, "civ 3", Source::None}};
    return {
        {"CountZero", [](Bytes &s) { civs::putInt32(s, 4, 0); }, Unnamed},
        {"CountNegative", [](Bytes &s) { civs::putInt32(s, 4, -1); }, Unnamed},
        {"CountHuge", [](Bytes &s) { civs::putInt32(s, 4, 0x7FFFFFFF); }, Unnamed},
        {"CountAtTheLimit", [](Bytes &s) { civs::putInt32(s, 4, 1024); }, bothNamed},
        {"CountPastTheLimit", [](Bytes &s) { civs::putInt32(s, 4, 1025); }, Unnamed},
        // The records after the tenth are the GAME section's bytes: not records.
        {"CountBeyondTheRecords", [](Bytes &s) { civs::putInt32(s, 4, 12); }, bothNamed},
        {"CountOfTwo", [](Bytes &s) { civs::putInt32(s, 4, 2); }, firstNamed},
        {"RecordLengthNegative", inRecord(0, 0, -1), Unnamed},
        {"RecordLengthPastTheImage", inRecord(0, 0, 0x7FFFFFFF), Unnamed},
        {"RecordLengthShortOfTheTexts", inRecord(0, 0, int64_t(civs::textsAt(first)) + 100), Unnamed},
        {"CitiesNegative", inRecord(0, civs::citiesCountAt(), -3), Unnamed},
        {"CitiesPastTheRecord", inRecord(0, civs::citiesCountAt(), 0x7FFFFFFF), Unnamed},
        {"CitiesOnePastTheRecord", inRecord(0, civs::citiesCountAt(), int64_t(firstLength - 4) / 24 + 1), Unnamed},
        {"GreatLeadersPastTheRecord", inRecord(0, civs::greatLeadersCountAt(first), 0x40000000), Unnamed},
        {"ThirdRecordBroken", inRecord(2, civs::citiesCountAt(), -5), firstNamed},
        {"ThirdRecordTooLong", inRecord(2, 0, int64_t(civs::raceRecord(third).size())), firstNamed},
    };
}

INSTANTIATE_TEST_SUITE_P(Sections, CivNamesDamagedRules, testing::ValuesIn(damageCases()),
                         [](const testing::TestParamInfo<DamageCase> &info) { return std::string(info.param.name); });

TEST(CivNames, RulesSectionIsFoundPastTheWordRaceInATextBeforeIt)
{
    // A building's key and a "RACE" with a plausible count whose record does
    // not read, both in sections before the real one.
    Bytes before;
    civs::appendText(before, "BLDG");
    civs::appendInt32(before, 1);
    civs::appendInt32(before, 64);
    civs::appendField(before, "BLDG_RACETRACK", 32);
    civs::appendText(before, "RACE");
    civs::appendInt32(before, 1);
    civs::appendInt32(before, 12);
    civs::appendInt32(before, 99);  // 99 city names in 8 bytes
    before.resize(before.size() + 12, 0);
    civs::append(before, scenarioSection());
    const Bytes image = civs::saveImage(civs::rulesCopy(before), {0, 8, 5}, civs::scoreHistory(2, 3));
    EXPECT_EQ(rows(named(image)), (std::vector<Row>{{1, "Japan", Source::Save}, {2, "Russia", Source::Save}}));
}

TEST(CivNames, ColourOnlyWhereTheRecordHasConquestsLayout)
{
    // The number of scientific leaders (1) no longer accounts for the
    // record's length: the eras may not be 4, so the colour's place is
    // unknown. The texts before the eras still are.
    for (const int32_t scientists : {0, 2}) {
        SCOPED_TRACE(scientists);
        Bytes section = scenarioSection();
        civs::putInt32(section, civs::recordAt(ScenarioRaces, 8) + civs::scientistsAt(ScenarioRaces[8]), scientists);
        const std::vector<CivName> civs = named(scenarioSave({0, 8, 5}, section));
        ASSERT_EQ(civs.size(), 3u);
        EXPECT_EQ(civs[0].name, "Japan");
        EXPECT_EQ(civs[0].colour, std::nullopt);
        EXPECT_EQ(civs[1].colour, 9);
    }
}

TEST(CivNames, TextsAreWindows1252UpToTheirNulOrTheFieldsEnd)
{
    std::vector<RaceRecord> races = ScenarioRaces;
    const std::string full(40, 'N');  // no NUL: the field's 40 bytes
    races[8] = {full, "Nihon\x01jin", "\x93Japanese\x94", "Tokugawa\x81 Ieyasu", 4};
    races[5].name = "\xC5lborg\x92s \x80 \x8A\x8C\x9F";  // Ålborg’s € ŠŒŸ
    const Bytes image = scenarioSave({0, 8, 5}, civs::raceSection(races));
    const std::vector<CivName> civs = named(image);
    ASSERT_EQ(civs.size(), 3u);
    EXPECT_EQ(civs[0].name, full);
    EXPECT_EQ(civs[0].noun, "Nihon\uFFFDjin");
    EXPECT_EQ(civs[0].adjective, "\u201CJapanese\u201D");
    EXPECT_EQ(civs[0].leader, "Tokugawa\uFFFD Ieyasu");
    EXPECT_EQ(civs[1].name, "\u00C5lborg\u2019s \u20AC \u0160\u0152\u0178");
}

TEST(CivNames, RulesCutShortByTheImageEnd)
{
    // The save ends inside its RACE section (a damaged compressed save gives
    // what it could decode): the rules are the save's own, and the records
    // that fit are read, but the LEAD records that would follow are gone.
    const Bytes whole = scenarioSave({0, 8, 5});
    const size_t cut = civs::RulesAt + 4 + 732 + civs::recordAt(ScenarioRaces, 3) + 10;
    const Bytes image(whole.begin(), whole.begin() + std::ptrdiff_t(cut));
    const civnames::SaveRules rules = civnames::readSaveRules(image.data(), image.size());
    EXPECT_TRUE(rules.carried);
    ASSERT_EQ(rules.races.size(), 3u);
    EXPECT_EQ(rules.races[2].name, "Hatti");
    for (const int32_t race : civnames::readPlayerRaces(image.data(), image.size()))
        EXPECT_EQ(race, -1);
}

TEST(CivNames, GameOnTheStandardRulesCarriesNone)
{
    const Bytes image = standardSave({0, 9});
    const civnames::SaveRules rules = civnames::readSaveRules(image.data(), image.size());
    EXPECT_FALSE(rules.carried);
    EXPECT_TRUE(rules.races.empty());
}

// Damaged LEAD records of a game on the standard rules whose slots 1 to 3
// play Japan, Russia and the Maya.
struct LeadCase {
    const char *name;
    std::function<void(Bytes &image, size_t leads)> damage;
    std::vector<Row> want;
};

void PrintTo(const LeadCase &c, std::ostream *out)
{
    *out << c.name;
}

class CivNamesDamagedLeads : public testing::TestWithParam<LeadCase> {};

TEST_P(CivNamesDamagedLeads, EndTheWalkOrLeaveTheirSlotUnnamed)
{
    const LeadCase &c = GetParam();
    const Bytes rules = civs::rulesCopy();
    const Bytes whole = civs::saveImage(rules, {0, 9, 6, 31}, civs::scoreHistory(3, 4));
    // The history comes from the whole save: a case may cut the image short.
    const std::optional<history::ScoreSection> section = history::readScoreSection(whole.data(), whole.size());
    ASSERT_TRUE(section);
    Bytes image = whole;
    c.damage(image, civs::leadsAt(rules));
    EXPECT_EQ(rows(civnames::nameCivs(image.data(), image.size(), *section, NoGame)), c.want);
}

std::vector<LeadCase> leadCases()
{
    const auto put = [](int32_t slot, size_t at, int64_t value) {
        return [slot, at, value](Bytes &image, size_t leads) {
            civs::putInt32(image, leads + civs::leadAt(slot) + at, value);
        };
    };
    const Row japan{1, "Japan", Source::Standard};
    const Row russia{2, "Russia", Source::Standard};
    const Row maya{3, "Maya", Source::Standard};
    const Row none2{2, "civ 2", Source::None};
    const Row none3{3, "civ 3", Source::None};
    return {
        {"Whole", [](Bytes &, size_t) {}, {japan, russia, maya}},
        {"SlotZeroMissing", put(0, 8, 5), Unnamed},
        {"SlotTwoMissing", put(2, 8, 7), {japan, none2, none3}},
        {"SlotTwoTagBroken", put(2, 0, 0x4B41454C), {japan, none2, none3}},  // "LEAK"
        {"LengthPastTheImage", put(1, 4, 0x7FFFFFFF), {japan, none2, none3}},
        {"LengthTooShortForARace", put(1, 4, 7), Unnamed},
        {"LengthAtTheLeast", put(1, 4, 8), {japan, russia, maya}},
        {"RaceBelowEmpty", put(1, 12, -7), {{1, "civ 1", Source::None}, russia, maya}},
        {"RaceHuge", put(1, 12, 0x7FFFFFFF), {{1, "civ 1", Source::None}, russia, maya}},
        {"CutInsideSlotTwo",
         [](Bytes &image, size_t leads) { image.resize(leads + civs::leadAt(2) + 15); },
         {japan, none2, none3}},
        {"CutAfterSlotTwosRace",
         [](Bytes &image, size_t leads) { image.resize(leads + civs::leadAt(2) + 16); },
         {japan, russia, none3}},
    };
}

INSTANTIATE_TEST_SUITE_P(Records, CivNamesDamagedLeads, testing::ValuesIn(leadCases()),
                         [](const testing::TestParamInfo<LeadCase> &info) { return std::string(info.param.name); });

TEST(CivNames, ScenarioPlayersInTheRulesAreNotTheGames)
{
    // A scenario's rules keep a LEAD section of their own; a record there
    // shaped like slot 0's and slot 1's is not read for the game's.
    Bytes lead;
    for (int32_t slot : {0, 1}) {
        civs::appendText(lead, "LEAD");
        civs::appendInt32(lead, 8);
        civs::appendInt32(lead, slot);
        civs::appendInt32(lead, 3);
    }
    Bytes sections = scenarioSection();
    civs::append(sections, lead);
    const Bytes image = civs::saveImage(civs::rulesCopy(sections), {0, 8, 5}, civs::scoreHistory(2, 3));
    EXPECT_EQ(rows(named(image)), (std::vector<Row>{{1, "Japan", Source::Save}, {2, "Russia", Source::Save}}));
}

// The four real saves: every civilization of each history gets a name and a
// stated source. The two scenarios name theirs from their own rules, the
// two games on the standard rules from the standard table (the test stands
// in for a computer without the game). Each slot's race was checked against
// the cities that slot holds in the save: they bear that race's city names.
struct RealCase {
    const char *save;
    std::vector<Row> want;
};

const std::vector<RealCase> RealNames = {
    {"COTM162_C3C122_01.SAV",
     {{1, "England", Source::Save}, {2, "Spain", Source::Save}, {3, "France", Source::Save},
      {4, "Zululand", Source::Save}, {5, "Celts", Source::Save}, {6, "Japan", Source::Save},
      {7, "Scandinavia", Source::Save}, {8, "Germany", Source::Save}, {9, "Byzantines", Source::Save}}},
    {"COTM163_C3C122_01.SAV",
     {{1, "Japan", Source::Save}, {2, "Germany", Source::Save}, {3, "China", Source::Save},
      {4, "Iroquois", Source::Save}, {5, "Scandinavia", Source::Save}, {6, "Zululand", Source::Save},
      {7, "Persia", Source::Save}, {8, "Egypt", Source::Save}}},
    {"unc-test.sav",
     {{1, "England", Source::Standard}, {2, "Celts", Source::Standard}, {3, "Mongols", Source::Standard},
      {4, "Korea", Source::Standard}}},
    {"space-race-victory.SAV",
     {{1, "Russia", Source::Standard}, {2, "Arabia", Source::Standard}, {3, "Inca", Source::Standard},
      {4, "Rome", Source::Standard}, {5, "Spain", Source::Standard}, {6, "Babylon", Source::Standard},
      {7, "Germany", Source::Standard}, {8, "India", Source::Standard}}},
};

save::SaveImage realImage(const std::string &name)
{
    return save::openSaveImage(filenames::fromPath(support::savePath(name)));
}

void PrintTo(const RealCase &c, std::ostream *out)
{
    *out << c.save;
}

class CivNamesRealSave : public testing::TestWithParam<RealCase> {};

TEST_P(CivNamesRealSave, NamesEveryCivilizationOfTheHistory)
{
    const RealCase &c = GetParam();
    const save::SaveImage image = realImage(c.save);
    ASSERT_TRUE(image.complete) << image.error;
    const std::vector<CivName> civs = named(image.bytes);
    EXPECT_EQ(rows(civs), c.want);
    for (const CivName &civ : civs) {
        SCOPED_TRACE(civ.civ);
        EXPECT_NE(civ.source, Source::None);
        EXPECT_FALSE(civ.noun.empty());
        EXPECT_FALSE(civ.adjective.empty());
        EXPECT_FALSE(civ.leader.empty());
        EXPECT_TRUE(civ.colour.has_value());
    }
}

INSTANTIATE_TEST_SUITE_P(Saves, CivNamesRealSave, testing::ValuesIn(RealNames),
                         [](const testing::TestParamInfo<RealCase> &info) {
                             std::string name = info.param.save;
                             std::erase_if(name, [](char ch) { return !std::isalnum(uint8_t(ch)); });
                             return name;
                         });

TEST(CivNames, RealScenarioPlayersInFull)
{
    const save::SaveImage image = realImage("COTM163_C3C122_01.SAV");
    const std::vector<CivName> civs = named(image.bytes);
    ASSERT_GE(civs.size(), 2u);
    EXPECT_EQ(civs[0], (CivName{1, 9, "Japan", "Japanese", "Japanese", "Tokugawa", 4, Source::Save}));
    EXPECT_EQ(civs[1], (CivName{2, 5, "Germany", "Germans", "German", "Bismarck", 6, Source::Save}));

    const std::array<int32_t, 32> slots = civnames::readPlayerRaces(image.bytes.data(), image.bytes.size());
    const std::array<int32_t, 9> playing = {0, 9, 5, 7, 15, 19, 14, 12, 2};
    for (size_t slot = 0; slot < slots.size(); ++slot)
        EXPECT_EQ(slots[slot], slot < playing.size() ? playing[slot] : -1) << "slot " << slot;
}

// The standard table is the standard rules as the two scenarios carry them:
// COTM163 keeps all 32 races as the game ships them, COTM162 all but race
// 7, where China became Austria.
TEST(CivNames, StandardTableIsTheRulesTheScenariosLeftUnchanged)
{
    const Races &standard = civnames::standardRaces();
    ASSERT_EQ(standard.size(), 32u);
    for (const char *save : {"COTM163_C3C122_01.SAV", "COTM162_C3C122_01.SAV"}) {
        SCOPED_TRACE(save);
        const save::SaveImage image = realImage(save);
        const civnames::SaveRules rules = civnames::readSaveRules(image.bytes.data(), image.bytes.size());
        ASSERT_TRUE(rules.carried);
        ASSERT_EQ(rules.races.size(), standard.size());
        for (size_t race = 0; race < standard.size(); ++race) {
            if (race == 7 && std::string(save) == "COTM162_C3C122_01.SAV")
                EXPECT_EQ(rules.races[race].name, "Austria");
            else
                EXPECT_EQ(rules.races[race], standard[race]) << "race " << race;
        }
    }
}

// The installed game's conquests.biq, found beside the save folders.
class CivNamesInstalledGame : public fake::TempHome {
protected:
    fs::path conquests() const { return elsewhere() / "Civilization III" / "Conquests"; }

    Bytes biq(const std::vector<RaceRecord> &races) const
    {
        return civs::rulesCopy(civs::raceSection(races), "BICX");
    }

    void writeRules(const std::string &name, const Bytes &bytes)
    {
        fake::makeFolder(conquests());
        ASSERT_TRUE(support::writeFile(conquests() / name, bytes));
    }

    savefolders::SaveFolder folder(savefolders::SaveFolderKind kind, const fs::path &path)
    {
        fake::makeFolder(path);
        return {kind, fake::canonical(path)};
    }
};

TEST_F(CivNamesInstalledGame, RulesFileBesideTheConquestsSaveFolders)
{
    using savefolders::SaveFolderKind;
    const std::vector<RaceRecord> races = {civs::barbarians(), {"Nippon", "Nihonjin", "Nihon", "Ieyasu", 4}};
    struct Case {
        const char *name;
        Bytes file;
        const char *fileName;
        SaveFolderKind kind;
        const char *folder;  // below the Conquests folder
        bool found;
    };
    const Case cases[] = {
        {"PlainBesideSaves", biq(races), "conquests.biq", SaveFolderKind::ConquestsSaves, "Saves", true},
        {"ImplodedInCapitals", implodeImage(biq(races)), "CONQUESTS.BIQ", SaveFolderKind::ConquestsSaves, "Saves",
         true},
        {"BesideAutosaves", implodeLiterals(biq(races)), "Conquests.biq", SaveFolderKind::ConquestsAutosaves,
         "Saves/Auto", true},
        {"NotBesidePlayTheWorlds", biq(races), "conquests.biq", SaveFolderKind::PtwSaves, "Saves", false},
        {"WithoutRaces", civs::rulesCopy({}, "BICX"), "conquests.biq", SaveFolderKind::ConquestsSaves, "Saves",
         false},
        {"NotDecodable", Bytes{0x01, 0x06, 0x00, 0x00}, "conquests.biq", SaveFolderKind::ConquestsSaves, "Saves",
         false},
        {"OtherName", biq(races), "conquests.biq.bak", SaveFolderKind::ConquestsSaves, "Saves", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code error;
        fs::remove_all(conquests(), error);
        writeRules(c.fileName, c.file);
        const std::optional<Races> got = civnames::gameRulesNear({folder(c.kind, conquests() / c.folder)});
        ASSERT_EQ(got.has_value(), c.found);
        if (c.found) {
            ASSERT_EQ(got->size(), 2u);
            EXPECT_EQ((*got)[1], (Race{"Nippon", "Nihonjin", "Nihon", "Ieyasu", 4}));
        }
    }
}

#ifndef _WIN32
// Outside Windows the Steam library in the home folder is one of the game's
// places (on Windows only the registry is: see savefolders.h).
TEST_F(CivNamesInstalledGame, SteamEditionNamesAGameOnTheStandardRules)
{
    const fs::path root =
        home() / ".local/share/Steam/steamapps/common/Sid Meier's Civilization III Complete/Conquests";
    fake::makeFolder(root / "Saves");
    std::vector<RaceRecord> races(10);  // unnamed: the standard table names them
    races[9] = {"Nippon", "Nihonjin", "Nihon", "Ieyasu", 4};
    ASSERT_TRUE(support::writeFile(root / "conquests.biq", implodeImage(biq(races))));

    const Bytes image = standardSave({0, 9, 6});
    const std::optional<history::ScoreSection> section = history::readScoreSection(image.data(), image.size());
    ASSERT_TRUE(section);
    EXPECT_EQ(rows(civnames::nameCivs(image.data(), image.size(), *section)),
              (std::vector<Row>{
                  {1, "Nippon", Source::Game}, {2, "Russia", Source::Standard}, {3, "civ 3", Source::None}}));
}
#endif

#ifndef _WIN32
// Outside Windows, Wine prefixes are among the game's places. The Conquests
// of one, found through the prefix's registry, renames a race: a game on the standard rules takes that name, and --civ
// (civToChart, and the table the window and render chart) takes it too,
// while the standard name no longer names that civilization. A number needs
// no names.
TEST_F(CivNamesInstalledGame, AWinePrefixsConquestsNamesWhatCivTakes)
{
    const fs::path prefix = home() / "prefix";
    const Bytes rules = civs::renamingRules();
    fake::installConquests(prefix, std::string(rules.begin(), rules.end()));
    setWinePrefix(prefix);

    const Bytes image = civs::standardRulesSave();
    const std::optional<history::ScoreSection> section = history::readScoreSection(image.data(), image.size());
    ASSERT_TRUE(section);
    EXPECT_EQ(rows(civnames::nameCivs(image.data(), image.size(), *section)),
              (std::vector<Row>{{1, "Japan", Source::Standard}, {2, "Muscovy", Source::Game}}));

    chart::ScoreTable second{};
    history::fillScoreTable(*section, second, 2);
    chart::ScoreTable first{};
    history::fillScoreTable(*section, first, 1);
    ASSERT_NE(first, second);
    const struct {
        const char *civ;
        std::optional<int32_t> charted;  // nothing: no civilization of the save
    } cases[] = {
        {"Muscovy", 2}, {"MUSCOVITES", 2}, {"muscovite", 2}, {"Ivan", 2}, {"2", 2},
        {"Russia", std::nullopt}, {"Catherine", std::nullopt},
        {"japan", 1}, {"1", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.civ);
        const CivChoice choice = civnames::civToChart(image.data(), image.size(), *section, std::string(c.civ));
        const std::optional<chart::ScoreTable> table = civnames::chartedTableOf(image.data(), image.size(), c.civ);
        if (c.charted) {
            EXPECT_EQ(int(choice.outcome), int(CivChoice::Outcome::Found)) << choice.error;
            EXPECT_EQ(choice.civ, *c.charted);
            ASSERT_TRUE(table);
            EXPECT_EQ(*table, *c.charted == 2 ? second : first);
        } else {
            EXPECT_EQ(int(choice.outcome), int(CivChoice::Outcome::NotListed));
            EXPECT_FALSE(table);
        }
    }
}
#endif

// Picking a civilization as --civ does.
struct ChoiceCase {
    const char *text;
    CivChoice::Outcome outcome;
    int32_t civ;        // when found
    const char *error;  // otherwise; null: any
};

TEST(CivChoice, ByNumberOrByNameCaseBlind)
{
    using Outcome = CivChoice::Outcome;
    const std::vector<CivName> civs = {
        {1, 8, "Japan", "Japanese", "Japanese", "Tokugawa", 4, Source::Save},
        {2, 5, "Russia", "Russians", "Russian", "Catherine", 9, Source::Save},
        {3, -1, "civ 3", "", "", "", std::nullopt, Source::None},
        {4, 1, "Rome", "Romans", "Roman", "Caesar", 1, Source::Save},
        {5, 2, "Rome", "Romans", "Roman", "Augustus", 1, Source::Save},
        {6, 6, "\u00C5lborg", "\u00C5lborgers", "\u00C5lborg", "\u0160vend", 12, Source::Save},
        {2147483647, -1, "civ 2147483647", "", "", "", std::nullopt, Source::None},
    };
    const ChoiceCase cases[] = {
        {"1", Outcome::Found, 1, nullptr},
        {"+2", Outcome::Found, 2, nullptr},
        {"3", Outcome::Found, 3, nullptr},
        {"7", Outcome::NotListed, 0, "civilization 7 does not appear in the score history"},
        {"-1", Outcome::NotListed, 0, "civilization -1 does not appear in the score history"},
        {"2147483647", Outcome::Found, 2147483647, nullptr},
        {"2147483648", Outcome::BadNumber, 0, "no civilization has the number 2147483648"},
        {"-2147483648", Outcome::NotListed, 0, nullptr},
        {"-2147483649", Outcome::BadNumber, 0, nullptr},
        {"99999999999", Outcome::BadNumber, 0, nullptr},
        {"japan", Outcome::Found, 1, nullptr},
        {"JAPANESE", Outcome::Found, 1, nullptr},
        {"tokugawa", Outcome::Found, 1, nullptr},
        {"Russian", Outcome::Found, 2, nullptr},
        {"cAtHeRiNe", Outcome::Found, 2, nullptr},
        {"civ 3", Outcome::Found, 3, nullptr},
        {"CIV 3", Outcome::Found, 3, nullptr},
        {"augustus", Outcome::Found, 5, nullptr},
        {"\u00E5LBORG", Outcome::Found, 6, nullptr},
        {"\u0161VEND", Outcome::Found, 6, nullptr},
        {"rome", Outcome::Shared, 0,
         "'rome' names more than one civilization: civ 4 (Rome) and civ 5 (Rome); give its number"},
        {"Romans", Outcome::Shared, 0, nullptr},
        {"Japa", Outcome::NotListed, 0, "no civilization of the score history is called 'Japa'"},
        {" Japan", Outcome::NotListed, 0, nullptr},
        {"1.5", Outcome::NotListed, 0, "no civilization of the score history is called '1.5'"},
        {"", Outcome::NotListed, 0, nullptr},
        {"-", Outcome::NotListed, 0, nullptr},
        {"+-1", Outcome::NotListed, 0, "no civilization of the score history is called '+-1'"},
        {"--1", Outcome::NotListed, 0, "no civilization of the score history is called '--1'"},
        {"1 ", Outcome::NotListed, 0, "no civilization of the score history is called '1 '"},
        {"\xC3", Outcome::NotListed, 0, nullptr},  // not UTF-8: matches nothing, reads nothing past it
    };
    for (const ChoiceCase &c : cases) {
        SCOPED_TRACE(c.text);
        const CivChoice choice = civnames::chooseCiv(civs, c.text);
        EXPECT_EQ(int(choice.outcome), int(c.outcome));
        // A command line refuses a bad number before it opens the save, in
        // the same words.
        const std::optional<std::string> optionError = civnames::civOptionError(c.text);
        EXPECT_EQ(optionError.has_value(), c.outcome == Outcome::BadNumber);
        if (optionError) {
            EXPECT_EQ(*optionError, "--civ takes a civilization's number or name; " + choice.error);
        }
        if (c.outcome == Outcome::Found) {
            EXPECT_EQ(choice.civ, c.civ);
            EXPECT_EQ(choice.error, "");
        } else {
            EXPECT_FALSE(choice.error.empty());
            if (c.error) {
                EXPECT_EQ(choice.error, c.error);
            }
        }
    }
}

TEST(CivChoice, SharedNameListsEveryCivilizationThatHasIt)
{
    const std::vector<CivName> civs = {
        {2, 1, "Rome", "Romans", "Roman", "Caesar", 1, Source::Standard},
        {5, 1, "Rome", "Romans", "Roman", "Caesar", 1, Source::Game},
        {7, 1, "Roma", "Rome", "Roman", "Augustus", 1, Source::Save},
    };
    EXPECT_EQ(civnames::chooseCiv(civs, "ROME").error,
              "'ROME' names more than one civilization: civ 2 (Rome), civ 5 (Rome) and civ 7 (Roma); give its "
              "number");
}

} // namespace
