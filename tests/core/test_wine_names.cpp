// UTF-8 and UTF-16 as the registry reader and the folder lookup convert them,
// and names compared without regard to case.
#include "core/wine/names.h"

#include <gtest/gtest.h>

namespace {

// Each bad byte becomes its own U+FFFD rather than one per broken sequence: a cut-short three-byte
// lead and its one continuation give two replacements before the 'z', and an overlong, surrogate
// or out-of-range sequence gives one per byte it has.
TEST(Utf16FromUtf8, DecodesWellFormedTextAndMarksEveryBadByte)
{
    // The text of `what` is streamed after a failed check, so the failure names its case.
    const struct {
        const char *what;
        // Strings holding a NUL are built with an explicit length, since a plain literal would end
        // at the NUL.
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"ASCII", "C:\\Civ3", u"C:\\Civ3"},
        {"two, three and four bytes", "\u00e9\u20ac\U0001F3AE", u"\u00e9\u20ac\U0001F3AE"},
        {"a lone continuation byte", "a\x80z", u"a\ufffdz"},
        {"a sequence cut short, then ASCII", "\xe2\x82z", u"\ufffd\ufffdz"},
        {"an overlong '/'", "\xc0\xaf", u"\ufffd\ufffd"},
        {"an encoded surrogate", "\xed\xa0\x80", u"\ufffd\ufffd\ufffd"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", u"\ufffd\ufffd\ufffd\ufffd"},
        {"a byte that starts nothing", "\xff", u"\ufffd"},
        {"the end inside a sequence", "ok\xf0\x9f", u"ok\ufffd\ufffd"},
        {"NUL is a character", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"the ends of one byte", "\x7f", u"\x7f"},
        {"the ends of two bytes", "\xc2\x80\xdf\xbf", u"\u0080\u07ff"},
        {"the ends of three bytes", "\xe0\xa0\x80\xef\xbf\xbf", u"\u0800\uffff"},
        {"the ends of four bytes", "\xf0\x90\x80\x80\xf4\x8f\xbf\xbf", u"\U00010000\U0010FFFF"},
        {"U+007F in two bytes", "\xc1\xbf", u"\ufffd\ufffd"},
        {"U+07FF in three bytes", "\xe0\x9f\xbf", u"\ufffd\ufffd\ufffd"},
        {"U+FFFF in four bytes", "\xf0\x8f\xbf\xbf", u"\ufffd\ufffd\ufffd\ufffd"},
        {"around the surrogates", "\xed\x9f\xbf\xee\x80\x80", u"\ud7ff\ue000"},
        {"the last surrogate", "\xed\xbf\xbf", u"\ufffd\ufffd\ufffd"},
        {"a lead byte of five", "\xf8\x90\x80\x80", u"\ufffd\ufffd\ufffd\ufffd"},
    };
    // Every case runs, even after a failure, because EXPECT_EQ does not stop the loop.
    for (const auto &c : cases)
        EXPECT_EQ(wine::utf16FromUtf8(c.utf8), c.utf16) << c.what;
}

// A high surrogate not followed by a low one, and a low one with no high one before it, each give
// one U+FFFD. The unit after it is still encoded on its own, as the U+E000 case shows.
TEST(Utf8FromUtf16, EncodesPairsAndMarksLoneSurrogates)
{
    // The four-byte and lone-surrogate cases are built from lists of char16_t, so each surrogate
    // unit can be given one at a time.
    const struct {
        const char *what;
        std::u16string utf16;
        std::string utf8;
    } cases[] = {
        {"the ends of one byte", u"\x7f", "\x7f"},
        {"the ends of two bytes", u"\u0080\u07ff", "\xc2\x80\xdf\xbf"},
        {"the ends of three bytes", u"\u0800\uffff", "\xe0\xa0\x80\xef\xbf\xbf"},
        {"the ends of four bytes", std::u16string{0xd800, 0xdc00, 0xdbff, 0xdfff}, "\xf0\x90\x80\x80\xf4\x8f\xbf\xbf"},
        {"around the surrogates", u"\ud7ff\ue000", "\xed\x9f\xbf\xee\x80\x80"},
        {"the first and the last surrogate alone", std::u16string{0xd800, u'x', 0xdfff}, "\ufffdx\ufffd"},
        {"two low surrogates", std::u16string{0xdc00, 0xdc00}, "\ufffd\ufffd"},
        {"a high surrogate before U+E000", std::u16string{0xdbff, 0xe000}, "\ufffd\xee\x80\x80"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(wine::utf8FromUtf16(c.utf16), c.utf8) << c.what;
    // This is the same mixed text as the decoder's case, so both directions agree on it.
    EXPECT_EQ(wine::utf8FromUtf16(u"C:\\Caf\u00e9 \u20ac\U0001F3AE"), "C:\\Caf\u00e9 \u20ac\U0001F3AE");
    // A high surrogate is cut off by ASCII, then a lone low one, then a high one at the very end
    // of the text.
    EXPECT_EQ(wine::utf8FromUtf16(std::u16string{0xd83c, u'x'}), "\ufffdx");
    EXPECT_EQ(wine::utf8FromUtf16(std::u16string{0xdfae}), "\ufffd");
    EXPECT_EQ(wine::utf8FromUtf16(std::u16string{0xd83c}), "\ufffd");
}

// Every end of the ranges that fold, and the characters just outside them.
TEST(FoldCase, FoldsAsciiAndLatin1CapitalsAlone)
{
    // Each row gives a character and what foldCase must return. Only A-Z and U+00C0..U+00DE,
    // except U+00D7, change, each by adding 0x20.
    const struct {
        char16_t c;
        char16_t folded;
    } cases[] = {
        {u'A', u'a'}, {u'Z', u'z'}, {u'@', u'@'}, {u'[', u'['}, {u'a', u'a'}, {u'z', u'z'}, {u'`', u'`'},
        {u'{', u'{'}, {u'\u00c0', u'\u00e0'}, {u'\u00d6', u'\u00f6'}, {u'\u00d7', u'\u00d7'}, {u'\u00d8', u'\u00f8'},
        {u'\u00de', u'\u00fe'}, {u'\u00bf', u'\u00bf'}, {u'\u00df', u'\u00df'}, {u'\u00e0', u'\u00e0'},
        {u'\u0100', u'\u0100'},
    };
    // The char16_t values are compared as int, so a failure prints numbers, and the case is named
    // by its code point in hex.
    for (const auto &c : cases)
        EXPECT_EQ(int(wine::foldCase(c.c)), int(c.folded)) << "U+" << std::hex << int(c.c);
}

// sameName compares UTF-8 names after folding. Names of different lengths never match, even when
// one is a prefix of the other.
TEST(SameName, IgnoresTheCaseOfAsciiAndLatin1Letters)
{
    EXPECT_TRUE(wine::sameName("Zulu", "zULU"));
    EXPECT_TRUE(wine::sameName("ÞÀ", "þà")); // Þ and À, the ends of Latin-1's capitals
    EXPECT_TRUE(wine::sameName("Install_Path", "INSTALL_PATH"));
    EXPECT_TRUE(wine::sameName("Scénarios", "SCÉNARIOS"));
    // Two empty names are the same name.
    EXPECT_TRUE(wine::sameName("", ""));
    EXPECT_FALSE(wine::sameName("Saves", "Save"));
    EXPECT_FALSE(wine::sameName("Save", "Saves"));
    // ß has no capital in foldCase, so it matches only itself and not 's'.
    EXPECT_FALSE(wine::sameName("Saves", "Saveß"));
    EXPECT_FALSE(wine::sameName("\u00d7", "\u00f7")); // × and ÷ are no pair of letters
    EXPECT_FALSE(wine::sameName("@", "`"));            // 0x40 and 0x60 are not A-Z
}

} // namespace
