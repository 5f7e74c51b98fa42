// Reads the score-history section of a Civilization III save image: for every
// turn, each civilization's power, score and culture, and its victory points
// in a game that keeps them.
//
// Format notes (every number a little-endian signed 32-bit integer, offsets
// from T, the first byte of the tag):
//
//   T+0    "HIST"
//   T+4    N, the number of entries: one per turn, from turn 0
//   T+8    a bit set of the civilizations in the game (not read here)
//   T+12   entry 0, then entries 1 to N-1 with no gaps
//
// An entry is the turn number, the year and c, the number of civilizations it
// lists, then arrays of c integers: civilization ids, power, score and
// culture, and in some games a fifth, victory points. So an entry is
// 12 + 16c bytes long, or 12 + 20c, and c falls whenever a civilization is
// eliminated: entries after that are shorter than entry 0, which is why every
// entry is walked by its own count rather than by a stride taken from the
// first one. Civilization 1 is the human player of a single-player game; it
// is looked up by id because nothing promises that it is listed first.
//
// Nothing in the section says which shape it has. Readers of the format
// disagree: one takes the fifth array whenever the game has victory
// locations, another never does, and a reader that takes the wrong one loses
// its place after entry 0. But entry j holds turn j, in every real save we
// have, and a walk that has lost its place soon reads some other number
// there. So the section is walked both ways, each walk going on while the
// turns run 0, 1, 2, ..., and the shape under which more entries chain is
// taken, 4 arrays on a tie: a save that is well-formed both ways (every entry
// empty, or none at all) is read the way the game usually writes it.
//
// A walk ends at the entry whose turn breaks the chain, whose count lies
// outside 0 to 32, or whose bytes would run past the image, and at entry N:
// the history is the entries before it. So however N is damaged (read as a
// signed number, it may be negative or near 2^31) the walk stays inside the
// image, and ends.
//
// Example: in COTM162 N is 239 and entry 0 lists 9 civilizations, so it is
// 156 bytes long; civilization 1's scores begin 0, 0, 0, 23, 35, 42, while
// civilization 2, listed second, has 0, 70, 70, 70, 70, 85. Read as 5 arrays,
// entry 0 would be 192 bytes long, and the number found 192 bytes after its
// start, where entry 1's turn would lie, is not 1.
#include "core/scorehistory.h"

#include "core/saveformat.h"

#include <algorithm>

namespace history {

namespace {

using saveformat::readInt32;

constexpr size_t FirstEntry = 12;  // entry 0 begins 12 bytes after the tag
constexpr size_t EntryHead = 12;   // turn, year and count
constexpr int PlainArrays = 4;     // ids, power, score, culture
constexpr int VictoryArrays = 5;   // and victory points

// Position of the first tag, tested at 0 to length - 5 as the loader always
// has: a tag in the image's last four bytes is not taken. NoTag when none.
size_t findHistoryTag(const uint8_t *image, size_t length)
{
    return length < 5 ? saveformat::NoTag : saveformat::findTag(image, 0, length - 1, "HIST");
}

// Where one entry lies, as far as a walk needs it.
struct EntryPlace {
    size_t civs;    // c
    size_t length;  // in bytes, head and arrays
};

// The entry at image[at] read with arrays arrays per civilization, if it is
// entry j of the chain: its turn is j, its count lies in 0 to 32 and all of
// it lies inside the image.
std::optional<EntryPlace> entryAt(const uint8_t *image, size_t length, size_t at, int arrays,
                                  size_t j)
{
    if (at > length || length - at < EntryHead)
        return std::nullopt;
    if (readInt32(image, at) != int32_t(j))  // j < N, so it fits
        return std::nullopt;
    const int32_t count = readInt32(image, at + 8);
    if (count < 0 || count > saveformat::PlayerSlots)
        return std::nullopt;
    const EntryPlace place{size_t(count), EntryHead + 4 * size_t(arrays) * size_t(count)};
    if (length - at < place.length)
        return std::nullopt;
    return place;
}

// How many entries, from entry 0 on, chain when each civilization has arrays
// arrays. Walks without keeping anything, so that the shape is settled before
// a single entry is copied.
size_t chainLength(const uint8_t *image, size_t length, size_t first, size_t claimed, int arrays)
{
    size_t at = first;
    size_t j = 0;
    for (; j < claimed; ++j) {
        const std::optional<EntryPlace> place = entryAt(image, length, at, arrays, j);
        if (!place)
            break;
        at += place->length;
    }
    return j;
}

} // namespace

std::optional<ScoreSection> readScoreSection(const uint8_t *image, size_t length)
{
    const size_t tag = findHistoryTag(image, length);
    if (tag == saveformat::NoTag)
        return std::nullopt;

    ScoreSection section;
    // A count cut off by the end of the image reads as no entries.
    if (length - tag >= 8)
        section.claimedEntries = readInt32(image, tag + 4);
    const size_t claimed = section.claimedEntries > 0 ? size_t(section.claimedEntries) : 0;
    const size_t first = tag + FirstEntry;

    // A real save chains all the way in its own shape, so the other is only
    // walked when the first falls short.
    size_t entries = chainLength(image, length, first, claimed, PlainArrays);
    if (entries < claimed) {
        const size_t withVictory = chainLength(image, length, first, claimed, VictoryArrays);
        if (withVictory > entries) {
            entries = withVictory;
            section.arraysPerCiv = VictoryArrays;
        }
    }

    section.entries.reserve(entries);
    size_t at = first;
    for (size_t j = 0; j < entries; ++j) {
        const EntryPlace place = *entryAt(image, length, at, section.arraysPerCiv, j);
        Entry entry{readInt32(image, at), readInt32(image, at + 4), {}};
        entry.civs.reserve(place.civs);
        const size_t arrays = at + EntryHead;
        const size_t stride = 4 * place.civs;  // from one array to the next
        for (size_t k = 0; k < place.civs; ++k) {
            const size_t id = arrays + 4 * k;
            CivRecord civ{readInt32(image, id), readInt32(image, id + stride),
                          readInt32(image, id + 2 * stride), readInt32(image, id + 3 * stride),
                          std::nullopt};
            if (section.arraysPerCiv == VictoryArrays)
                civ.victoryPoints = readInt32(image, id + 4 * stride);
            entry.civs.push_back(civ);
        }
        section.entries.push_back(std::move(entry));
        at += place.length;
    }
    return section;
}

void fillScoreTable(const ScoreSection &section, chart::ScoreTable &slots, int32_t civ)
{
    // Slot i takes entry i - 1 only while i < N, so the newest entry is left
    // out: the chart draws N - 1 entries of a section.
    // The history ends at the first entry that was not read or does not list
    // civ; the slots after it hold 0.
    int i = 1;
    for (; i < section.claimedEntries && i <= chart::Entries
           && size_t(i) <= section.entries.size();
         ++i) {
        const std::vector<CivRecord> &civs = section.entries[size_t(i) - 1].civs;
        const auto listed = std::find_if(civs.begin(), civs.end(),
                                         [civ](const CivRecord &c) { return c.id == civ; });
        if (listed == civs.end())
            break;
        slots[size_t(i)] = listed->score;
    }
    for (; i <= chart::Entries; ++i)
        slots[size_t(i)] = 0;
}

std::optional<chart::ScoreTable> scoreTableOf(const uint8_t *image, size_t length, int32_t civ)
{
    const std::optional<ScoreSection> section = readScoreSection(image, length);
    if (!section)
        return std::nullopt;
    chart::ScoreTable table{};
    fillScoreTable(*section, table, civ);
    return table;
}

} // namespace history
