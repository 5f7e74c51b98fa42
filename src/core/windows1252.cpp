// Windows-1252 texts as UTF-8.
#include "core/windows1252.h"

#include "core/utf.h"

namespace windows1252 {

namespace {

// Windows-1252's bytes 0x80 to 0x9F; 0 for the five it leaves unused. Every
// other byte is the code point of the same number.
// clang-format off
constexpr char16_t High1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88-8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98-9F
};
// clang-format on

} // namespace

std::string toUtf8(const uint8_t *field, size_t size)
{
    std::string out;
    for (size_t i = 0; i < size && field[i] != 0; ++i) {
        const uint8_t byte = field[i];
        char32_t c = byte;
        if (byte < 0x20 || byte == 0x7F)
            c = utf::Replacement;
        else if (byte >= 0x80 && byte < 0xA0)
            c = High1252[byte - 0x80] ? High1252[byte - 0x80] : utf::Replacement;
        utf::appendUtf8(out, c);
    }
    return out;
}

} // namespace windows1252
