// UTF-8 and UTF-16 as the whole program converts them: well-formed text
// both ways, and U+FFFD for every stray byte (overlong forms, encoded
// surrogates, values past U+10FFFF, sequences cut short) and every lone
// surrogate.
#include "core/utf.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Ill-formed or at an edge, and what each converter makes of it.
struct Utf8Case {
    const char *what;
    std::string utf8;
    std::u16string utf16;
};

const Utf8Case Utf8Cases[] = {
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
    {"U+FFFD itself", "\xef\xbf\xbd", u"\ufffd"},
};

TEST(Utf16FromUtf8, DecodesWellFormedTextAndMarksEveryBadByte)
{
    for (const Utf8Case &c : Utf8Cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(utf::utf16FromUtf8(c.utf8), c.utf16);
        EXPECT_EQ(utf::wideFromUtf8(c.utf8), std::wstring(c.utf16.begin(), c.utf16.end()));
        // Well-formed exactly where nothing was replaced, and what comes back
        // is well-formed either way.
        const bool replaced = c.utf16.find(u'\ufffd') != std::u16string::npos && c.utf8 != "\xef\xbf\xbd";
        EXPECT_EQ(utf::isUtf8(c.utf8), !replaced);
        const std::string back = utf::utf8FromUtf16(c.utf16);
        EXPECT_TRUE(utf::isUtf8(back));
        EXPECT_EQ(back == c.utf8, !replaced);
    }
}

TEST(Utf8FromUtf16, EncodesPairsAndMarksLoneSurrogates)
{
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
        {"two high surrogates, then a pair", std::u16string{0xd83c, 0xd83c, 0xdfae}, "\ufffd\U0001F3AE"},
        {"a high surrogate before U+E000", std::u16string{0xdbff, 0xe000}, "\ufffd\xee\x80\x80"},
        {"a high surrogate at the end", std::u16string{u'x', 0xd83c}, "x\ufffd"},
        {"a low surrogate first", std::u16string{0xdfae, 0xd83c}, "\ufffd\ufffd"},
        {"a name beyond the ANSI code page", u"C:\\Caf\u00e9 \u20ac\U0001F3AE", "C:\\Caf\u00e9 \u20ac\U0001F3AE"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(utf::utf8FromUtf16(c.utf16), c.utf8);
        EXPECT_EQ(utf::utf8FromWide(std::wstring(c.utf16.begin(), c.utf16.end())), c.utf8);
    }
}

// Every code point there is, both ways: the boundaries between the lengths,
// the surrogates' gap and the last plane are all among them.
TEST(Utf, EveryCodePointComesBackAndNoSurrogateIsEncoded)
{
    std::string utf8;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        utf8.clear();
        utf::appendUtf8(utf8, c);
        size_t i = 0;
        const char32_t read = utf::nextCodePoint(utf8, i);
        const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
        ASSERT_EQ(read, surrogate ? utf::Replacement : c) << std::hex << "U+" << unsigned(c);
        ASSERT_EQ(i, utf8.size()) << std::hex << "U+" << unsigned(c);
        if (!surrogate) {
            ASSERT_EQ(utf::utf8FromUtf16(utf::utf16FromUtf8(utf8)), utf8) << std::hex << "U+" << unsigned(c);
        }
    }
    for (const char32_t beyond : {char32_t(0x110000), char32_t(0x7FFFFFFF), char32_t(0xFFFFFFFF)}) {
        utf8.clear();
        utf::appendUtf8(utf8, beyond);
        EXPECT_EQ(utf8, "\ufffd");
    }
}

// A stray byte stands for itself, so that a comparison tells two of them
// apart, and the reading goes on at the next byte.
TEST(NextCodePoint, GivesEachStrayByteAValueOfItsOwn)
{
    const std::string text = "\xc3" "A\xe2\x82\xf0\x9f\x8e\xae";
    size_t i = 0;
    EXPECT_EQ(utf::nextCodePoint(text, i), utf::StrayByte + 0xC3);
    EXPECT_EQ(i, 1u);
    EXPECT_EQ(utf::nextCodePoint(text, i), char32_t('A'));
    EXPECT_EQ(utf::nextCodePoint(text, i), utf::StrayByte + 0xE2);
    EXPECT_EQ(utf::nextCodePoint(text, i), utf::StrayByte + 0x82);
    EXPECT_EQ(i, 4u);
    EXPECT_EQ(utf::nextCodePoint(text, i), char32_t(0x1F3AE));
    EXPECT_EQ(i, text.size());
}

} // namespace
