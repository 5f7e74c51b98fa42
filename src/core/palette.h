// The Histograph's 32 line colours, and which one each civilization of a
// game takes: the entry of its colour in the game, so that a civilization
// keeps its colour in every save of that game, and never one that another
// civilization of the game has.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace palette {

inline constexpr int Size = 32;

// Colours are 0x00BBGGRR, red in the low byte, as chart.h's.
extern const std::array<uint32_t, Size> Colours;

// The faces the window is drawn on: Qt Fusion's button colour and Windows'.
inline constexpr uint32_t FusionFace = 0xEFEFEF;
inline constexpr uint32_t WindowsFace = 0xF0F0F0;

// The entries 0 to CvdSafe - 1 stay apart for protanopes and deuteranopes
// too: the game's default colours are mostly among them.
inline constexpr int CvdSafe = 12;

// Gives each of a game's players a distinct entry. wanted[i] is player i's
// colour in the game (any number; only 0 to 31 name an entry), the players
// in a fixed order, such as their slots. Each player whose colour no earlier
// player has keeps it; the others, in order, take the first entry after
// their colour (after their position, when they have none) that no player
// keeps and no one took before them. So the result depends only on the
// players and their colours, the same in every save of a game. Past 32
// players entries repeat.
std::vector<int> assignEntries(std::span<const std::optional<int32_t>> wanted);

}  // namespace palette
