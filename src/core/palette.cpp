// The Histograph's palette.
//
// 32 colours of our own, one per colour index of the game (a player's colour
// in its LEAD record, 0 to 31). They were chosen from the sRGB colours on a
// grid of 10 per channel, by a greedy farthest-point choice refined entry by
// entry, under these constraints:
//   - a contrast of at least 3:1 (WCAG's for graphics) against both faces,
//     #EFEFEF and #F0F0F0, so that a 1-pixel line stands out;
//   - CIELAB lightness 25 or more, so that no line reads as black text, and
//     chroma 25 or more, so that every entry is a colour, not a grey;
//   - the largest smallest CIEDE2000 difference between any two entries, and,
//     among entries 0 to 11, also as protanopes and deuteranopes see them
//     (Machado, Oliveira and Fernandes, 2009, severity 1). The standard
//     rules' default colours are all among 0 to 11 but one (14), so the
//     civilizations of most games are told apart by colour-blind eyes too.
// That gives a CIEDE2000 difference of at least 12.6 between any two entries
// for normal vision, and between entries 0 to 11 for the two dichromacies:
// tests/core/test_palette.cpp holds the palette to it.
#include "core/palette.h"

namespace palette {

// clang-format off
const std::array<uint32_t, Size> Colours = {
    0xDC0000,  //  0 #0000DC
    0x00966E,  //  1 #6E9600
    0x3C5000,  //  2 #00503C
    0xAA9632,  //  3 #3296AA
    0xFA8250,  //  4 #5082FA
    0x6E3246,  //  5 #46326E
    0x006E64,  //  6 #646E00
    0x6E6EC8,  //  7 #C86E6E
    0x00463C,  //  8 #3C4600
    0x7864A0,  //  9 #A06478
    0x500AB4,  // 10 #B40A50
    0xA06E28,  // 11 #286EA0
    0xC878A0,  // 12 #A078C8
    0x327800,  // 13 #007832
    0xFA00F0,  // 14 #F000FA
    0x145AE6,  // 15 #E65A14
    0x140096,  // 16 #960014
    0x966464,  // 17 #646496
    0x8C14FA,  // 18 #FA148C
    0x9600A0,  // 19 #A00096
    0x78965A,  // 20 #5A9678
    0x1478BE,  // 21 #BE7814
    0xFA4682,  // 22 #8246FA
    0x2800E6,  // 23 #E60028
    0x786E00,  // 24 #006E78
    0x0046A0,  // 25 #A04600
    0x1E325A,  // 26 #5A321E
    0x506E96,  // 27 #966E50
    0x3C8296,  // 28 #96823C
    0xAA460A,  // 29 #0A46AA
    0x0A506E,  // 30 #6E500A
    0x463264,  // 31 #643246
};
// clang-format on

std::vector<int> assignEntries(std::span<const std::optional<int32_t>> wanted)
{
    std::vector<int> entries(wanted.size(), -1);
    std::array<bool, Size> taken{};
    const auto entryOf = [](const std::optional<int32_t> &colour) {
        return colour && *colour >= 0 && *colour < Size ? int(*colour) : -1;
    };
    // Those whose colour is theirs alone, or theirs first, keep it.
    for (size_t i = 0; i < wanted.size(); ++i) {
        const int entry = entryOf(wanted[i]);
        if (entry >= 0 && !taken[size_t(entry)]) {
            taken[size_t(entry)] = true;
            entries[i] = entry;
        }
    }
    // The others take the next free entry, going round.
    for (size_t i = 0; i < wanted.size(); ++i) {
        if (entries[i] >= 0)
            continue;
        const int entry = entryOf(wanted[i]);
        const int from = entry >= 0 ? entry + 1 : int(i % Size);
        for (int k = 0; k < Size; ++k) {
            const int candidate = (from + k) % Size;
            if (!taken[size_t(candidate)]) {
                taken[size_t(candidate)] = true;
                entries[i] = candidate;
                break;
            }
        }
        if (entries[i] < 0)  // all 32 are taken
            entries[i] = entry >= 0 ? entry : int(i % Size);
    }
    return entries;
}

}  // namespace palette
