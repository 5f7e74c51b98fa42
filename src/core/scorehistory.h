// The score-history section ("HIST") of a Civilization III save image: every
// civilization's power, score and culture, and victory points where the game
// keeps them, turn by turn; and the window's table of civilization 1's scores
// taken from it.
#pragma once

#include "core/chart.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace history {

// The civilization a single-player game gives the human player.
inline constexpr int32_t PlayerCiv = 1;

// One civilization as one entry lists it.
struct CivRecord {
    int32_t id;
    int32_t power;
    int32_t score;
    int32_t culture;
    std::optional<int32_t> victoryPoints;  // only in a section of 5 arrays per civilization

    bool operator==(const CivRecord &) const = default;
};

// One turn of the history.
struct Entry {
    int32_t turn;                // j for entry j: a reader checks its place by it
    int32_t year;                // the game year, negative BC
    std::vector<CivRecord> civs; // in the order the entry lists them

    bool operator==(const Entry &) const = default;
};

struct ScoreSection {
    std::vector<Entry> entries;  // entries 0, 1, ... up to the first that cannot be read
    int arraysPerCiv = 4;        // 4, or 5 in a game with victory points
    int32_t claimedEntries = 0;  // N as the section states it: may be negative, or more than could be read

    // Whether every entry the section claims was read.
    bool complete() const
    {
        return claimedEntries >= 0 && entries.size() == size_t(claimedEntries);
    }
};

// Finds the first "HIST" tag in image (positions 0 to length - 5) and reads
// its entries, learning from the turn numbers whether each civilization has 4
// arrays or 5. Nothing when there is no tag; a section whose entries cannot
// be read has fewer entries than it claims, or none. Reads nothing outside
// the image, whatever it holds.
std::optional<ScoreSection> readScoreSection(const uint8_t *image, size_t length);

// Fills slots 1 to 540 with civ's score from entries 0, 1, ... of section,
// and zeros after the last: the window's table. The newest entry is left out,
// and the history ends at the first entry that does not list civ. Slot 0 is
// never written.
void fillScoreTable(const ScoreSection &section, chart::ScoreTable &slots,
                    int32_t civ = PlayerCiv);

// The table the window takes from a save image: civ's scores from the first
// score-history section, or nothing when the image has none.
std::optional<chart::ScoreTable> scoreTableOf(const uint8_t *image, size_t length, int32_t civ = PlayerCiv);

} // namespace history
