// Reads who plays each slot of a Civilization III: Conquests save, beyond its
// name: the human players, each player's colour and whom each has met.
//
// Format notes (every number a little-endian signed 32-bit integer). Checked
// on the four real saves of tests/data/saves, all Conquests 1.22; the layout
// agrees with C7's save reader (C7-Game/Prototype, QueryCiv3/SavSections
// Lead.cs and Game.cs) and with Jim Nelson's notes in c3sat
// (develop/doc/2020notes.md), which saw the contact field turn from 0 to 1 as
// the player met player 5.
//
//   The game's own data begins where the rules' copy ends (see civnames.cpp:
//   the "BIC " header measures the rules), with the GAME section. From its
//   tag G:
//     G+4   length (848)
//     G+64  the turn
//     G+80  a bit set of the slots human players hold
//     G+84  a bit set of the slots still in the game (barbarians included)
//     G+88  a bit set of the races still in the game
//
//   LEAD: 32 records, one per slot, after the map. From a record's tag T:
//     T+4     length L of the fixed part after it: 5532 in Conquests
//     T+8     slot number
//     T+12    race (-1: an empty slot)
//     T+412   32 records of 76 bytes, one per other player
//     T+3356  32 bytes: at war with each slot
//     T+3740  32 numbers: contact with each slot, bit 0 set once met
//     T+4324  the colour the game draws this player in: an index 0 to 31
//             of its 32 colours
//     T+5540  (= T+8+L) per slot a count and that many diplomacy entries of
//             12 bytes, then arrays whose sizes the rules set, then CULT,
//             ESPN, ESPN, ...
//   A record of another length is another game version's layout, whose
//   places we do not know: only its slot and race are taken.
//
// Examples:
//   COTM163: the game's GAME is at 210,696, right after the rules; at
//   210,776 its human players are 0x2 (slot 1 alone), at 210,780 the slots
//   still playing 0xEB (0, 1, 3, 5, 6, 7): exactly the civilizations that
//   the last turn of the history lists, and at 210,784 their races 0x85281
//   (0, 7, 9, 12, 14, 19), those of their LEAD records. Slot 1's record is at
//   1,286,566, L = 5532; its contacts at 1,290,306 read 0, 0, 1, 1, 1, 1, 1,
//   1, 1, then zeros: the player (Japan) has met slots 2 to 8, every other
//   civilization of the game. Its colour, at 1,290,890, is 4.
//   COTM162: Japan (slot 6) and the Celts (slot 5) share default colour 4 in
//   the rules, and their records hold 11 and 25, each race's "unique
//   colour". All four saves follow that rule: every civilization whose
//   default colour another civilization of the game shares takes its unique
//   colour, the others keep their default. The game does not check the
//   unique colour in turn, so two civilizations can end up with one colour:
//   Japan and the Byzantines (default 11) in COTM162, the Incas (unique 8)
//   and India (default 8) in space-race-victory. Whoever shows them apart
//   cannot rely on these colours alone being distinct.
//
// How the contacts were checked, since no save of an early turn was at hand
// (so that a 4000 BC start has met no one is not seen, only inferred): in
// every save the contact table is symmetric (i has met j exactly when j has
// met i), no slot has met itself, no one has met the barbarians or an empty
// slot, and every pair at war (T+3356), with an embassy (32 bytes at T+3388)
// or a treaty (32 numbers at T+3868) has met; the 76-byte record a player
// keeps of another holds something only for the barbarians and those it has
// met, and so do the diplomacy lists after the fixed part. For every empty
// slot, which has no arrays sized by the rules, walking those lists from
// T+5540 lands exactly on its CULT tag: that checks L and the fixed part's
// size. Every contact value seen is 1, 5 or 29: bit 0 is taken as the
// contact, the other bits' meaning is unknown.
//
// Everything read is bounds-checked against the image; a slot whose record
// cannot be found ends the walk, and the slots after it stay unknown.
#include "core/leaders.h"

#include "core/saveformat.h"

#include <algorithm>
#include <cstring>

namespace leaders {

namespace {


constexpr int32_t ConquestsLength = 5532;  // L of a Conquests LEAD record
constexpr size_t ContactsAt = 3740;
constexpr size_t ColourAt = 4324;
constexpr size_t HumansAt = 80;        // in the game's GAME section
constexpr int32_t GameFixedPart = 88;  // what the GAME length must cover for it

static_assert(ColourAt + 4 <= 8 + size_t(ConquestsLength) && ContactsAt + 128 <= ColourAt);

using saveformat::findTag;
using saveformat::NoTag;
using saveformat::readInt32;

// Where the game's own data begins: after the rules that the "BIC " header
// measures. Nothing for an image without a readable header.
std::optional<size_t> gameStart(const uint8_t *image, size_t length)
{
    const std::optional<saveformat::RulesSpan> rules = saveformat::rulesOfSave(image, length);
    return rules ? std::optional(rules->end) : std::nullopt;
}

std::optional<uint32_t> readHumans(const uint8_t *image, size_t length, size_t from)
{
    const size_t tag = findTag(image, from, length, "GAME");
    if (tag == NoTag || length - tag < HumansAt + 4)
        return std::nullopt;
    const int32_t sectionLength = readInt32(image, tag + 4);
    if (sectionLength < GameFixedPart)
        return std::nullopt;
    return uint32_t(readInt32(image, tag + HumansAt));
}

}  // namespace

Leaders readLeaders(const uint8_t *image, size_t length)
{
    Leaders leaders;
    const std::optional<size_t> start = gameStart(image, length);
    if (!start)
        return leaders;
    leaders.humans = readHumans(image, length, *start);

    saveformat::walkLeadRecords(image, length, *start, [&](int32_t slot, size_t tag, bool whole) {
        Leader &leader = leaders.inSlot[size_t(slot)];
        leader.found = true;
        leader.race = std::max(readInt32(image, tag + 12), int32_t(-1));
        if (whole && readInt32(image, tag + 4) == ConquestsLength) {
            leader.colour = readInt32(image, tag + ColourAt);
            uint32_t met = 0;
            for (size_t j = 0; j < size_t(Slots); ++j)
                if (readInt32(image, tag + ContactsAt + 4 * j) & 1)
                    met |= uint32_t(1) << j;
            leader.contacts = met;
        }
    });
    return leaders;
}

}  // namespace leaders
