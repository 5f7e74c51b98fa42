// The case-blind comparisons, side by side: what each kind of text takes for
// the same, at the ends of the ranges that fold and just outside them.
#include "core/textcase.h"

#include "core/utf.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct SameCase {
    const char *a;
    const char *b;
    bool ascii;           // sameAscii
    bool windowsName;     // sameWindowsName
    bool windows1252;     // sameWindows1252Text
};

const SameCase SameCases[] = {
    {"Zulu", "zULU", true, true, true},
    {"Install_Path", "INSTALL_PATH", true, true, true},
    {"AZ", "az", true, true, true},
    {"", "", true, true, true},
    {"@[", "`{", false, false, false},  // the neighbours of A-Z and a-z are no pair
    {"Saves", "Save", false, false, false},
    {"Save", "Saves", false, false, false},
    {"Saves", "Save\u00df", false, false, false},
    {"\u00c0\u00de", "\u00e0\u00fe", false, true, true},  // À and Þ, the ends of Latin-1's capitals
    {"Sc\u00e9narios", "SC\u00c9NARIOS", false, true, true},
    {"\u00d7", "\u00f7", false, false, false},  // × and ÷ are no letters
    {"\u00bf", "\u00df", false, false, false},  // ¿ and ß, just outside the capitals
    {"\u0152\u0160\u017d\u0178", "\u0153\u0161\u017e\u00ff", false, false, true},  // Œ Š Ž Ÿ
    {"\u0100", "\u0101", false, false, false},  // Ā: no letter of Windows-1252
    {"\xc3", "\xc3", true, true, true},         // a stray byte stands for itself
    {"\xc3", "\xe3", false, false, false},
    {"\xc3", "\ufffd", false, false, false},
    {"\xc1\x81", "A", false, false, false},  // an overlong 'A' is no 'A'
    {"\xed\xa0\x80", "\xed\xa0\x80", true, true, true},
};

TEST(TextCase, EachKindOfTextFoldsItsOwnLetters)
{
    for (const SameCase &c : SameCases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(textcase::sameAscii(c.a, c.b), c.ascii);
        EXPECT_EQ(textcase::sameAscii(c.b, c.a), c.ascii);
        EXPECT_EQ(textcase::sameWindowsName(c.a, c.b), c.windowsName);
        EXPECT_EQ(textcase::sameWindowsName(c.b, c.a), c.windowsName);
        EXPECT_EQ(textcase::sameWindows1252Text(c.a, c.b), c.windows1252);
        EXPECT_EQ(textcase::sameWindows1252Text(c.b, c.a), c.windows1252);
        // The registry reader compares UTF-16 names, with the same answer
        // wherever UTF-16 can tell the texts apart.
        if (utf::isUtf8(c.a) && utf::isUtf8(c.b)) {
            EXPECT_EQ(textcase::sameWindowsName(utf::utf16FromUtf8(c.a), utf::utf16FromUtf8(c.b)), c.windowsName);
        }
    }
}

// Every end of the ranges that fold, and the characters just outside them.
TEST(TextCase, WindowsNamesFoldAsciiAndLatin1CapitalsAlone)
{
    const struct {
        char32_t c;
        char32_t folded;
    } cases[] = {
        {U'A', U'a'}, {U'Z', U'z'}, {U'@', U'@'}, {U'[', U'['}, {U'a', U'a'}, {U'z', U'z'}, {U'`', U'`'},
        {U'{', U'{'}, {U'\u00c0', U'\u00e0'}, {U'\u00d6', U'\u00f6'}, {U'\u00d7', U'\u00d7'},
        {U'\u00d8', U'\u00f8'}, {U'\u00de', U'\u00fe'}, {U'\u00bf', U'\u00bf'}, {U'\u00df', U'\u00df'},
        {U'\u00e0', U'\u00e0'}, {U'\u0100', U'\u0100'}, {U'\u0152', U'\u0152'}, {0xD800, 0xD800},
    };
    for (const auto &c : cases)
        EXPECT_EQ(unsigned(textcase::foldWindowsName(c.c)), unsigned(c.folded)) << "U+" << std::hex << unsigned(c.c);
}

TEST(TextCase, AnyCasePatternMatchesAsWindowsDoes)
{
    const struct {
        const char *pattern;
        const char *anyCase;
    } cases[] = {
        {"*.SAV", "*.[sS][aA][vV]"},
        {"*.sav", "*.[sS][aA][vV]"},
        {"*", "*"},
        {"save?.1", "[sS][aA][vV][eE]?.1"},
        {"\u00c5*.\u00e9", "[\u00e5\u00c5]*.[\u00e9\u00c9]"},
        {"\u00d7\u00f7\u00df@`", "\u00d7\u00f7\u00df@`"},
        {"\xff", "\xff"},  // a stray byte is kept as it is
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(textcase::anyCasePattern(c.pattern), c.anyCase) << c.pattern;
}

} // namespace
