// The rules a Civilization III: Conquests save carries, a rules file's
// civilizations, and the save's LEAD records: who plays in each slot.
//
// Format notes (every number a little-endian signed 32-bit integer; texts are
// Windows-1252, NUL-terminated within fields of fixed size). Checked on the
// four real saves of tests/data/saves (two scenarios with rules of their own,
// two games on the standard rules):
//
//   The image begins "CIV3"; 30 bytes in (in every save we have) lies "BIC ",
//   then the length H of what follows it (524), then B, the length of the
//   rules, then the scenario's folder and rules file (260 bytes each). The
//   rules follow at tag + 8 + H: a copy of a .biq file, B bytes long, from
//   "BICQ" and "VER#" up to the GAME section that ends them. A game on the
//   standard rules keeps only VER# and GAME there (8,329 bytes); a scenario
//   keeps its whole rules, RACE section included. The game itself (its own
//   GAME, the map, LEAD, ..., HIST) follows the rules.
//
//   RACE (in the rules, and in a .biq file): the tag, the number of races,
//   then one record per race, race 0 being the barbarians:
//     length of the rest of the record
//     c, then c city names of 24 bytes
//     g, then g great leaders' names of 32 bytes
//     leader's name 32, title 24, civilopedia key 32, adjective 40,
//       civilization's name 40, noun 40
//     per era (Conquests has 4) a forward and a reverse file name, 260 each
//     culture group, leader's gender, civilization's gender, aggression,
//       unique counter, shunned and favourite government, default colour,
//       unique colour, four free techs, 16 bytes of flags, plurality, king
//       unit, flavours, one unknown, diplomacy text, s, then s scientific
//       leaders' names of 32 bytes
//   The sections before RACE are not all counted the same way (FLAV is not
//   a list of records by length), so the section is found by its tag rather
//   than by walking from VER#. A tag counts when its count is plausible and
//   its first record reads: "RACE" inside a text (a key such as
//   "BLDG_RACETRACK") does not.
//
//   LEAD: 32 records, one per slot, in slot order, after the rules: "LEAD",
//   a length, the slot number, the race number (-1: an empty slot). The
//   length covers only the first part of a record; more follows it before
//   the next tag, so each record is found by its tag and its slot number.
//   The rules of a scenario keep a LEAD section of their own (its players as
//   the scenario sets them up), and a text in them may hold "LEAD": the walk
//   starts where the rules end.
//
// Example: COTM163 is a scenario; B is 210,134, so its rules lie at 562 to
// 210,696, where the game's GAME tag is. They hold RACE at 77,589, with 32
// races; race 9 is "Japan" (leader "Tokugawa", noun "Japanese", colour 4).
// The LEAD record of slot 1 lies at 1,286,566 and gives race 9: civilization
// 1 is Japan. The cities of each slot bear the names of its race's list, which
// is how these race numbers were checked to count from the barbarians at 0.
//
// Everything read is bounds-checked against the image; a record that does not
// fit ends the section, and a slot that cannot be found ends the LEAD walk.
#include "core/civrules.h"

#include "core/windows1252.h"

#include <algorithm>

namespace civnames {

namespace {

using saveformat::findTag;
using saveformat::NoTag;
using saveformat::PlayerSlots;
using saveformat::readInt32;

// Far above any real rules (the game's own hold 32 races), low enough that a
// count read from a text is refused.
constexpr int32_t MostRaces = 1024;

// A RACE record, from the end of the great leaders' names.
constexpr size_t LeaderAt = 0;
constexpr size_t AdjectiveAt = 88;
constexpr size_t NameAt = 128;
constexpr size_t NounAt = 168;
constexpr size_t TextsLength = 208;
// And from the end of the texts, in Conquests' layout of 4 eras.
constexpr size_t DefaultColourAt = 4 * 520 + 28;
constexpr size_t ScientistsAt = 4 * 520 + 88;  // s, the number of scientific leaders
constexpr size_t FixedTail = ScientistsAt + 4;

using saveformat::rulesOfSave;
using Span = saveformat::RulesSpan;

// One race record at image[at], or nothing when it does not fit in the image
// or its counts do not fit in its length. next is where the record after it
// begins.
std::optional<Race> readRace(const uint8_t *image, size_t length, size_t at, size_t &next)
{
    if (at > length || length - at < 4)
        return std::nullopt;
    const int32_t recordLength = readInt32(image, at);
    if (recordLength < 0 || size_t(recordLength) > length - at - 4)
        return std::nullopt;
    const size_t end = at + 4 + size_t(recordLength);
    size_t p = at + 4;

    // c names of 24 bytes, then g of 32, each count read only where it fits.
    for (const size_t size : {size_t(24), size_t(32)}) {
        if (end - p < 4)
            return std::nullopt;
        const int32_t count = readInt32(image, p);
        p += 4;
        if (count < 0 || size_t(count) > (end - p) / size)
            return std::nullopt;
        p += size * size_t(count);
    }
    if (end - p < TextsLength)
        return std::nullopt;

    Race race;
    race.leader = windows1252::toUtf8(image + p + LeaderAt, 32);
    race.adjective = windows1252::toUtf8(image + p + AdjectiveAt, 40);
    race.name = windows1252::toUtf8(image + p + NameAt, 40);
    race.noun = windows1252::toUtf8(image + p + NounAt, 40);

    // The colour lies behind the eras, whose number the record does not
    // state: it is taken only when the record's length is exactly what
    // Conquests' layout with its s scientific leaders makes it.
    const size_t tail = p + TextsLength;
    if (end - tail >= FixedTail) {
        const int32_t scientists = readInt32(image, tail + ScientistsAt);
        const size_t rest = end - tail - FixedTail;
        if (scientists >= 0 && rest % 32 == 0 && rest / 32 == size_t(scientists))
            race.colour = readInt32(image, tail + DefaultColourAt);
    }
    next = end;
    return race;
}

// The RACE section whose tag is at image[tag]: nothing unless its count is
// plausible and its first record reads; else its records up to the first
// that does not.
std::optional<Races> readRaceSection(const uint8_t *image, size_t length, size_t tag)
{
    if (length - tag < 8)
        return std::nullopt;
    const int32_t count = readInt32(image, tag + 4);
    if (count < 1 || count > MostRaces)
        return std::nullopt;
    Races races;
    size_t at = tag + 8;
    for (int32_t i = 0; i < count; ++i) {
        std::optional<Race> race = readRace(image, length, at, at);
        if (!race)
            break;
        races.push_back(std::move(*race));
    }
    if (races.empty())
        return std::nullopt;
    return races;
}

// The first RACE section in [from, end) that reads.
std::optional<Races> findRaceSection(const uint8_t *image, size_t length, size_t from, size_t end)
{
    for (size_t tag = findTag(image, from, end, "RACE"); tag != NoTag;
         tag = findTag(image, tag + 1, end, "RACE")) {
        if (std::optional<Races> races = readRaceSection(image, length, tag))
            return races;
    }
    return std::nullopt;
}

} // namespace

SaveRules readSaveRules(const uint8_t *image, size_t length)
{
    SaveRules rules;
    const std::optional<Span> span = rulesOfSave(image, length);
    if (!span || findTag(image, span->begin, span->end, "RACE") == NoTag)
        return rules;
    // A tag, even one whose section cannot be read, says that the save has
    // civilizations of its own.
    rules.carried = true;
    if (std::optional<Races> races = findRaceSection(image, length, span->begin, span->end))
        rules.races = std::move(*races);
    return rules;
}

std::optional<Races> readRulesImage(const uint8_t *image, size_t length)
{
    return findRaceSection(image, length, 0, length);
}

std::array<int32_t, PlayerSlots> readPlayerRaces(const uint8_t *image, size_t length)
{
    std::array<int32_t, PlayerSlots> races;
    races.fill(-1);
    const std::optional<Span> rules = rulesOfSave(image, length);
    saveformat::walkLeadRecords(image, length, rules ? rules->end : 0, [&](int32_t slot, size_t tag, bool) {
        races[size_t(slot)] = std::max(readInt32(image, tag + 12), int32_t(-1));
    });
    return races;
}

} // namespace civnames
