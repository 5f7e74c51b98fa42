// Case-blind comparisons, one for each kind of text (see textcase.h).
#include "core/textcase.h"

#include "core/utf.h"

namespace textcase {

namespace {

// Latin-1's capitals, À to Þ but for ×, sit 0x20 below their small letters,
// as ASCII's do.
bool isLatin1Capital(char32_t c)
{
    return c >= 0xC0 && c <= 0xDE && c != 0xD7;
}

char32_t fold1252(char32_t c)
{
    switch (c) {
    case 0x0152: return 0x0153;  // Œ
    case 0x0160: return 0x0161;  // Š
    case 0x017D: return 0x017E;  // Ž
    case 0x0178: return 0x00FF;  // Ÿ
    default: return foldWindowsName(c);
    }
}

// Whether two texts hold the same code units once each is folded: for a
// fold that never changes a unit's length.
template <class Text, class Fold>
bool sameUnits(Text a, Text b, Fold fold)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i]))
            return false;
    }
    return true;
}

// Whether two UTF-8 texts hold the same characters once each is folded.
template <class Fold>
bool sameFolded(std::string_view a, std::string_view b, Fold fold)
{
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (fold(utf::nextCodePoint(a, i)) != fold(utf::nextCodePoint(b, j)))
            return false;
    }
    return i == a.size() && j == b.size();
}

} // namespace

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool sameAscii(std::string_view a, std::string_view b)
{
    return sameUnits(a, b, lowerAscii);
}

char32_t foldWindowsName(char32_t c)
{
    return (c >= 'A' && c <= 'Z') || isLatin1Capital(c) ? c + 0x20 : c;
}

bool sameWindowsName(std::string_view a, std::string_view b)
{
    return sameFolded(a, b, foldWindowsName);
}

bool sameWindowsName(std::u16string_view a, std::u16string_view b)
{
    // No unit of a surrogate pair folds, so unit by unit is character by
    // character here.
    return sameUnits(a, b, foldWindowsName);
}

std::string anyCasePattern(std::string_view pattern)
{
    std::string out;
    for (size_t i = 0; i < pattern.size();) {
        const size_t start = i;
        const char32_t c = utf::nextCodePoint(pattern, i);
        const char32_t lower = foldWindowsName(c);
        // The capital of a small letter is the one that folds to it.
        const char32_t upper = lower != c ? c : c >= 0x20 && foldWindowsName(c - 0x20) == c ? c - 0x20 : c;
        if (lower == upper) {
            out.append(pattern, start, i - start);
            continue;
        }
        out += '[';
        utf::appendUtf8(out, lower);
        utf::appendUtf8(out, upper);
        out += ']';
    }
    return out;
}

bool sameWindows1252Text(std::string_view a, std::string_view b)
{
    return sameFolded(a, b, fold1252);
}

} // namespace textcase
