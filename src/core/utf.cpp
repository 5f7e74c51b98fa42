// UTF-8 and UTF-16 conversions (see utf.h for what becomes of bad input).
#include "core/utf.h"

#include <cstdint>

namespace utf {

namespace {

// appendUtf8 uses this test to refuse the range D800 to DFFF, which only pairs of UTF-16 units may
// hold.
constexpr bool isSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

// UTF-8 into UTF-16 code units of type Unit: char16_t, or wchar_t as Windows
// has it.
template <class Unit>
std::basic_string<Unit> toUtf16(std::string_view text)
{
    std::basic_string<Unit> out;
    // Every code point takes at least as many UTF-8 bytes as UTF-16 units, and a stray byte
    // becomes one unit, so this reserve is never outgrown.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t c = nextCodePoint(text, i);
        if (c >= StrayByte)
            c = Replacement;
        // Past the 16-bit range a code point becomes a pair: U+1F600 less 0x10000 is 0xF600,
        // giving D800 + 0x3D = D83D and DC00 + 0x200 = DE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out += Unit(0xD800 + (c >> 10));
            out += Unit(0xDC00 + (c & 0x3FF));
        } else {
            out += Unit(c);
        }
    }
    return out;
}

template <class Unit>
std::string fromUtf16(std::basic_string_view<Unit> text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = char32_t(text[i]);
        // At the last unit next is 0, so a high surrogate that ends the text stays unpaired.
        const char32_t next = i + 1 < text.size() ? char32_t(text[i + 1]) : 0;
        if (c >= 0xD800 && c <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
            ++i;
        }
        appendUtf8(out, c);  // a lone surrogate becomes U+FFFD
    }
    return out;
}

} // namespace

char32_t nextCodePoint(std::string_view text, size_t &i)
{
    // The caller keeps i below text.size(): the lead byte is read without a check.
    const auto byte = [&](size_t k) { return uint8_t(text[k]); };
    const uint8_t lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    // The sequence's length, the lead byte's bits and the range of the
    // second byte, which rules out overlong forms, surrogates and values
    // past U+10FFFF; every later byte is 80 to BF.
    size_t extra = 0;
    char32_t c = 0;
    uint8_t low = 0x80;
    uint8_t high = 0xBF;
    // C0 and C1 are left out, as they could only begin overlong two-byte forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        c = lead & 0x0F;
        // After E0 a second byte below A0 would be overlong; after ED one above 9F would encode a
        // surrogate.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        c = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        // F4 with a second byte above 8F would pass U+10FFFF.
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        ++i;
        return StrayByte + lead;
    }
    // The lead needs extra bytes after it; fewer left means the sequence is cut short.
    if (text.size() - i <= extra) {
        ++i;
        return StrayByte + lead;
    }
    for (size_t k = 1; k <= extra; ++k) {
        const uint8_t next = byte(i + k);
        if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) {
            // Only the lead byte is taken, so the bytes after it are read again as sequences of
            // their own.
            ++i;
            return StrayByte + lead;
        }
        // For C3 A9 this gives (3 << 6) | 0x29, which is 0xE9.
        c = (c << 6) | (next & 0x3F);
    }
    i += extra + 1;
    return c;
}

bool isUtf8(std::string_view text)
{
    // Empty text is valid UTF-8.
    for (size_t i = 0; i < text.size();) {
        if (nextCodePoint(text, i) >= StrayByte)
            return false;
    }
    return true;
}

void appendUtf8(std::string &out, char32_t c)
{
    if (isSurrogate(c) || c > 0x10FFFF)
        c = Replacement;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        // U+00E9 becomes C3 A9.
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

std::u16string utf16FromUtf8(std::string_view text)
{
    return toUtf16<char16_t>(text);
}

std::string utf8FromUtf16(std::u16string_view text)
{
    return fromUtf16(text);
}

std::wstring wideFromUtf8(std::string_view text)
{
    return toUtf16<wchar_t>(text);
}

std::string utf8FromWide(std::wstring_view text)
{
    return fromUtf16(text);
}

} // namespace utf
