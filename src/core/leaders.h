// What the save says of each player beyond its name: which slots the human
// players hold, the colour the game draws each player in, and whom each
// player has met. Read from the game's own GAME section and the LEAD records
// of a Civilization III: Conquests save image (see leaders.cpp).
#pragma once

#include "core/saveformat.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace leaders {

inline constexpr int32_t Slots = saveformat::PlayerSlots;

struct Leader {
    bool found = false;                // the slot's LEAD record was found
    int32_t race = -1;                 // -1: an empty slot
    std::optional<int32_t> colour;     // the game's colour index for this player, as stored
    std::optional<uint32_t> contacts;  // bit j: this player has met slot j's

    bool operator==(const Leader &) const = default;
};

struct Leaders {
    std::array<Leader, Slots> inSlot{};
    // Bit s: slot s is played by a human, as the game's header marks it.
    // Nothing when the header cannot be read.
    std::optional<uint32_t> humans;

    bool operator==(const Leaders &) const = default;
};

// Reads the header's human players and every slot's LEAD record. A record
// whose length is not the one Conquests writes gives its race but no colour
// or contacts: their places are known for that layout only. Reads nothing
// outside the image, whatever it holds.
Leaders readLeaders(const uint8_t *image, size_t length);

}  // namespace leaders
