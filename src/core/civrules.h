// The civilizations of a set of rules, as a save carries them or a rules
// file (.biq) holds them, and who plays in each slot of a save; Conquests'
// standard civilizations, built in, for a save that carries no rules.
#pragma once

#include "core/saveformat.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace civnames {

// One civilization of a set of rules (a record of the RACE section), its
// texts in UTF-8.
struct Race {
    std::string name;               // "Japan"
    std::string noun;               // "Japanese": its people
    std::string adjective;          // "Japanese"
    std::string leader;             // "Tokugawa"
    std::optional<int32_t> colour;  // the default colour, where the record's layout is known

    bool operator==(const Race &) const = default;
};

// The civilizations of a set of rules, by race number: index 0 is the barbarians.
using Races = std::vector<Race>;

// The rules inside a save image.
struct SaveRules {
    bool carried = false;  // the save carries a civilization section of its own
    Races races;           // its records, up to the first that cannot be read
};

// The save's own civilizations: a scenario or a game with custom rules
// carries a copy of its rules, RACE section included; a game on the standard
// rules carries none (carried false). A section whose records cannot all be
// read gives those before the first bad one. Reads nothing outside the image.
SaveRules readSaveRules(const uint8_t *image, size_t length);

// The civilizations of a rules file's plain image (a .biq, see
// save::openRulesImage): its first readable RACE section, or nothing.
std::optional<Races> readRulesImage(const uint8_t *image, size_t length);

// The race of each player slot, from the save's LEAD records: -1 for a slot
// that is empty or cannot be read.
std::array<int32_t, saveformat::PlayerSlots> readPlayerRaces(const uint8_t *image, size_t length);

// Conquests' standard civilizations, by race number (civrules_standard.cpp).
const Races &standardRaces();

} // namespace civnames
