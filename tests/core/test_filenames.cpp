// Core file names: the saves' extension in any case, and names that the
// narrow code page cannot spell, which must neither throw nor name another
// file.
#include "core/filenames.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(FileNames, SavesEndInSavInAnyCase)
{
    const struct {
        const char *name;
        bool save;
    } cases[] = {
        {"AUTOSAVE.SAV", true},
        {"game.sav", true},
        {"Game.SaV", true},
        {".SAV", false},  // a hidden file without an extension
        {"x..SAV", true},
        {"a.SAV.bak", false},
        {"a.SAVE", false},
        {"a.SA", false},
        {"a.S\xc3\x81V", false},  // Á, which has a case too, is no 'A'
        {"SAV", false},
        {"", false},
        {"folder.SAV/", false},
        {"a.\xff", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(filenames::hasSaveExtension(filenames::toPath(c.name)), c.save) << c.name;
}

#ifdef _WIN32

// An unpaired surrogate is legal in a Windows file name, and no code page
// spells it: fs::path::string() throws on it under MinGW's library.
TEST(FileNames, NamesWithALoneSurrogateNeitherThrowNorMatch)
{
    const fs::path lone(std::wstring{L'x', L'.', wchar_t(0xD800)});
    EXPECT_FALSE(filenames::hasSaveExtension(lone));
    EXPECT_TRUE(filenames::hasSaveExtension(fs::path(std::wstring{wchar_t(0xDC00), L'.', L's', L'A', L'v'})));
    EXPECT_EQ(filenames::fromPath(lone), "x.\ufffd");
}

// A name that is not UTF-8 names no file, rather than one with U+FFFD in it.
TEST(FileNames, NamesThatAreNotUtf8NameNoFile)
{
    EXPECT_EQ(filenames::toPath("game\xff.SAV"), fs::path());
    EXPECT_EQ(filenames::toPath("\xc0\xafgame.SAV"), fs::path());  // an overlong '/'
    EXPECT_EQ(filenames::toPath(std::string("a\0b", 3)), fs::path());
    EXPECT_EQ(files::wideName(filenames::toPath("G\u0142\u00f3d\u017a.SAV")), std::optional<std::wstring>(L"G\u0142\u00f3d\u017a.SAV"));
    EXPECT_EQ(filenames::openFile("game\xff.SAV", "rb"), nullptr);
    EXPECT_EQ(errno, EINVAL);
}

#endif

} // namespace
