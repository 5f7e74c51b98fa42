// What the readers of a save image share: its numbers, its section tags and
// the number of player slots.
//
// Every number of a save is a little-endian signed 32-bit integer, read byte
// by byte so that the result is the same on a big-endian host. A section
// begins with a tag of four letters ("HIST", "LEAD", "RACE"); tags are found
// by a scan for their first letter with memchr, since the sections read lie
// megabytes into a save.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

namespace saveformat {

// A game has at most 32 players, barbarians (slot 0) included.
inline constexpr int32_t PlayerSlots = 32;

// What findTag gives when the tag is not there.
inline constexpr size_t NoTag = size_t(-1);

// The number at image[at]; the caller has checked that all four bytes lie
// inside the image.
inline int32_t readInt32(const uint8_t *image, size_t at)
{
    const uint32_t value = uint32_t(image[at]) | uint32_t(image[at + 1]) << 8
        | uint32_t(image[at + 2]) << 16 | uint32_t(image[at + 3]) << 24;
    return static_cast<int32_t>(value);  // two's complement, as C++20 defines it
}

// The first position p in [from, end - 4] where the four letters of tag
// begin, or NoTag. end is at most the image's length.
inline size_t findTag(const uint8_t *image, size_t from, size_t end, const char (&tag)[5])
{
    if (end < 4 || from > end - 4)
        return NoTag;
    const size_t last = end - 4;
    for (size_t p = from; p <= last; ++p) {
        const void *hit = std::memchr(image + p, tag[0], last - p + 1);
        if (!hit)
            break;
        p = size_t(static_cast<const uint8_t *>(hit) - image);
        if (std::memcmp(image + p + 1, tag + 1, 3) == 0)
            return p;
    }
    return NoTag;
}

// Where a save's copy of its rules lies, begin to end: the "BIC " header's
// length H puts them at tag + 8 + H, its B gives their length. A length that
// runs past the image (a save cut short) gives the rules up to its end, so
// the game's own data begins at end. Nothing for an image without a header
// that can be read.
struct RulesSpan {
    size_t begin;
    size_t end;
};

inline std::optional<RulesSpan> rulesOfSave(const uint8_t *image, size_t length)
{
    const size_t tag = findTag(image, 0, length, "BIC ");
    if (tag == NoTag || length - tag < 12)
        return std::nullopt;
    const int32_t header = readInt32(image, tag + 4);
    const int32_t rules = readInt32(image, tag + 8);
    if (header < 4 || size_t(header) > length - tag - 8)
        return std::nullopt;
    const size_t begin = tag + 8 + size_t(header);
    const size_t end = rules >= 0 && size_t(rules) <= length - begin ? begin + size_t(rules) : length;
    return RulesSpan{begin, end};
}

// Visits the LEAD records of a save, one per player slot in slot order from
// slot 0, looking from `from` on: visit(slot, tag, whole) for each, tag the
// record's place and whole whether the length it states fits in the image.
// A record is found by its tag, a plausible length and its slot number (a
// text may hold "LEAD"); the walk ends at the first slot that cannot be found.
template <class Visit>
void walkLeadRecords(const uint8_t *image, size_t length, size_t from, Visit &&visit)
{
    for (int32_t slot = 0; slot < PlayerSlots; ++slot) {
        size_t tag = findTag(image, from, length, "LEAD");
        for (; tag != NoTag; tag = findTag(image, tag + 1, length, "LEAD"))
            if (length - tag >= 16 && readInt32(image, tag + 4) >= 8 && readInt32(image, tag + 8) == slot)
                break;
        if (tag == NoTag)
            return;
        const size_t recordLength = size_t(readInt32(image, tag + 4));
        const bool whole = recordLength <= length - tag - 8;
        visit(slot, tag, whole);
        from = whole ? tag + 8 + recordLength : length;
    }
}

} // namespace saveformat
