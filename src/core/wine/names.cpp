// UTF-8 and UTF-16 conversions and the case-blind comparison of names.
#include "core/wine/names.h"

namespace wine {

// Decodes one sequence at a time: the lead byte fixes how many continuation bytes follow and the
// least value that length may encode. A rejected sequence gives one U+FFFD and decoding resumes at
// the next byte, so "\xE2\x82" gives two U+FFFD.
std::u16string utf16FromUtf8(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t code = 0;
        // E.g. C0 80 decodes to 0 in two bytes, below 0x80, so it is overlong.
        char32_t least = 0; // below this the sequence is overlong
        if (lead < 0x80) {
            out += char16_t(lead);
            ++i;
            continue;
        } else if ((lead & 0xe0) == 0xc0) {
            extra = 1, code = lead & 0x1f, least = 0x80;
        } else if ((lead & 0xf0) == 0xe0) {
            extra = 2, code = lead & 0x0f, least = 0x800;
        } else if ((lead & 0xf8) == 0xf0) {
            extra = 3, code = lead & 0x07, least = 0x10000;
        } else {
            out += u'\xfffd';
            ++i;
            continue;
        }
        size_t j = i + 1;
        // Stops at the first byte that is no continuation, so j - i shows whether every expected
        // byte was there.
        for (int k = 0; k < extra && j < text.size() && (static_cast<unsigned char>(text[j]) & 0xc0) == 0x80; ++k, ++j)
            code = code << 6 | (static_cast<unsigned char>(text[j]) & 0x3f);
        // Leads F5 to F7 pass the mask but decode past 0x10FFFF; ED A0 80 decodes to 0xD800, a
        // surrogate.
        if (j - i != size_t(extra) + 1 || code < least || code > 0x10ffff || (code >= 0xd800 && code < 0xe000)) {
            out += u'\xfffd';
            ++i; // the next byte may start a good sequence
            continue;
        }
        // E.g. U+1F600: 0xF600 after the subtraction, giving 0xD83D then 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            out += char16_t(0xd800 + (code >> 10));
            out += char16_t(0xdc00 + (code & 0x3ff));
        } else {
            out += char16_t(code);
        }
        i = j;
    }
    return out;
}

std::string utf8FromUtf16(std::u16string_view text)
{
    std::string out;
    // Each code unit gives at least one byte.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        // A high surrogate is joined only with a low one right after it; any other surrogate falls
        // to the next branch.
        if (code >= 0xd800 && code < 0xdc00 && i + 1 < text.size() && text[i + 1] >= 0xdc00 && text[i + 1] < 0xe000) {
            code = 0x10000 + ((code - 0xd800) << 10) + (text[i + 1] - 0xdc00);
            ++i;
        } else if (code >= 0xd800 && code < 0xe000) {
            code = 0xfffd;
        }
        // code is at most 0x10FFFF here, so four bytes always suffice.
        if (code < 0x80) {
            out += char(code);
        } else if (code < 0x800) {
            out += char(0xc0 | code >> 6);
            out += char(0x80 | (code & 0x3f));
        } else if (code < 0x10000) {
            out += char(0xe0 | code >> 12);
            out += char(0x80 | (code >> 6 & 0x3f));
            out += char(0x80 | (code & 0x3f));
        } else {
            out += char(0xf0 | code >> 18);
            out += char(0x80 | (code >> 12 & 0x3f));
            out += char(0x80 | (code >> 6 & 0x3f));
            out += char(0x80 | (code & 0x3f));
        }
    }
    return out;
}

char16_t foldCase(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return char16_t(c + 32);
    if (c >= 0xc0 && c <= 0xde && c != 0xd7) // À to Þ, but not ×
        return char16_t(c + 32);
    return c;
}

// Folding keeps every unit a single unit, so names of different lengths never match.
bool sameName(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (foldCase(a[i]) != foldCase(b[i]))
            return false;
    }
    return true;
}

// Stray bytes become U+FFFD before comparing, so names differing only in which stray bytes they
// hold compare equal.
bool sameName(std::string_view utf8a, std::string_view utf8b)
{
    return sameName(utf16FromUtf8(utf8a), utf16FromUtf8(utf8b));
}

} // namespace wine
