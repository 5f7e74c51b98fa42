// Steam's library list (libraryfolders.vdf, today's and the older flat form)
// and the Steam installations of a home folder.
#include "core/wine/steam.h"

#include "wine_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Folders = std::vector<std::string>;

// The function takes the text of libraryfolders.vdf and returns library paths in the order they
// appear. In the nested form, only a "path" key, in any case, directly inside a numbered block
// counts. In the flat form, keys made only of digits map straight to a path. Reading stops at a
// stray '}' or at text ending inside quotes, and keeps what was found before.
TEST(SteamLibraryFolders, ReadsEveryFormOfTheList)
{
    const struct {
        const char *what;
        const char *vdf;
        // This is a vector, so both the order and any repeats are checked.
        Folders folders;
    } cases[] = {
        {"today's file",
         "\"libraryfolders\"\n{\n"
         "\t\"0\"\n\t{\n\t\t\"path\"\t\t\"/home/me/.local/share/Steam\"\n\t\t\"label\"\t\t\"\"\n"
         "\t\t\"apps\"\n\t\t{\n\t\t\t\"228980\"\t\t\"1\"\n\t\t}\n\t}\n"
         "\t\"1\"\n\t{\n\t\t\"path\"\t\t\"/mnt/games/SteamLibrary\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"3910\"\t\t\"658751488\"\n\t\t}\n\t}\n"
         "}\n",
         {"/home/me/.local/share/Steam", "/mnt/games/SteamLibrary"}},
        {"the flat list of older Steam",
         "\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\t\"1700000000\"\n\t\"ContentStatsID\"\t\t\"-1\"\n"
         "\t\"1\"\t\t\"/mnt/games/SteamLibrary\"\n\t\"2\"\t\t\"/mnt/more\"\n}\n",
         {"/mnt/games/SteamLibrary", "/mnt/more"}},
        {"\"Path\" in any case, bare words and comments",
         "libraryfolders // written by hand\n{\n 0 { Path /srv/steam }\n // \"1\" { \"path\" \"/no\" }\n}\n",
         {"/srv/steam"}},
        {"escapes, and backslashes of Windows paths kept",
         R"("libraryfolders" { "0" { "path" "D:\\Steam\Library" } "1" { "path" "/a \"quoted\" name" } })",
         {R"(D:\Steam\Library)", "/a \"quoted\" name"}},
        {"a path key deeper down is no library",
         R"("libraryfolders" { "0" { "apps" { "path" "/no" } "path" "/yes" } })", {"/yes"}},
        {"a numbered key holding a block is no flat entry",
         R"("libraryfolders" { "1" { "label" "x" } })", {}},
        {"what was found before text that ends inside quotes",
         R"("libraryfolders" { "0" { "path" "/first" } "1" { "path" "/second)", {"/first"}},
        {"what was found before a stray closing brace",
         R"("libraryfolders" { "0" { "path" "/first" } } } "2" { "path" "/after" })", {"/first"}},
        {"nothing after a stray closing brace, even a whole list",
         R"("libraryfolders" { "0" { "path" "/first" } } } { "libraryfolders" { "1" { "path" "/after" } } })", {"/first"}},
        {"a stray closing brace first", R"(} "libraryfolders" { { "1" { "path" "/after" } } })", {}},
        {"\\n and \\t stand for their characters", R"("libraryfolders" { "0" { "path" "/a\tb\nc" } })", {"/a\tb\nc"}},
        {"bare words end at quotes and braces",
         "libraryfolders{0{path\"/srv/a\"}1{PATH /srv/b}}", {"/srv/a", "/srv/b"}},
        {"numbered keys of the flat list, and keys that are no numbers",
         R"("LibraryFolders" { "0" "/zero" "9" "/nine" "10" "/ten" "" "/empty" "1:" "/colon" "/1" "/slash" })",
         {"/zero", "/nine", "/ten"}},
        {"a key left without its value at a block's end",
         R"("libraryfolders" { "0" { "5" } "/no" "1" { "path" "/yes" } })", {"/yes"}},
        {"a backslash ends the text inside quotes",
         R"("libraryfolders" { "0" { "path" "/first" } "1" { "path" "/a\)", {"/first"}},
        {"only \"path\" itself names a library", R"("libraryfolders" { "0" { "paths" "/no" "pat" "/no" "path" "/yes" } })", {"/yes"}},
        {"empty text", "", {}},
        {"an unclosed block", R"("libraryfolders" { "0" { "path" "/open")", {"/open"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(wine::steamLibraryFolders(c.vdf), c.folders) << c.what;
}

#ifndef _WIN32  // Steam trees linked as on a Linux or macOS host
// A fixture with a temporary home folder. These tests are left out on Windows.
class SteamLibraries : public fake::TempHome {};

TEST_F(SteamLibraries, FindsEveryKindOfSteamInstall)
{
    // The places below a home folder where a Steam install is looked for: the native one, the two
    // ~/.steam links, two layouts below .var/app, and one below snap.
    const char *const roots[] = {
        ".local/share/Steam",
        ".steam/steam",
        ".steam/root",
        ".var/app/com.valvesoftware.Steam/.local/share/Steam",
        ".var/app/com.valvesoftware.Steam/data/Steam",
        "snap/steam/common/.local/share/Steam",
    };
    for (const char *root : roots) {
        SCOPED_TRACE(root);
        // A root counts once it holds a steamapps folder.
        fake::makeFolder(home() / root / "steamapps");
        // Exactly that one root must be found, in canonical form.
        EXPECT_EQ(wine::steamLibraries(home()), std::vector<files::Path>{fake::canonical(home() / root)});
        // Removing the root's first folder, such as .local, .steam, .var or snap, leaves the home
        // empty for the next root.
        fake::fs::remove_all(home() / *fake::fs::path(root).begin());
    }
    EXPECT_TRUE(wine::steamLibraries(home()).empty());
    // An empty home path finds nothing, just as an empty home folder does.
    EXPECT_TRUE(wine::steamLibraries({}).empty());
}

// Without a home folder no Steam is looked for, not even below the working
// folder.
TEST_F(SteamLibraries, NothingWithoutAHome)
{
    fake::makeFolder(home() / ".local/share/Steam/steamapps");
    const fake::fs::path before = fake::fs::current_path();
    // With the working folder moved into home, an empty home read as a relative path would find
    // the install there. The result must still be empty.
    fake::fs::current_path(home());
    EXPECT_TRUE(wine::steamLibraries({}).empty());
    // The working folder is restored so later tests are not affected.
    fake::fs::current_path(before);
}

// A libraryfolders.vdf far beyond any real one is not read; the sparse file
// lists a library at its start all the same.
TEST_F(SteamLibraries, AListBeyondTheCapIsNotRead)
{
    const fake::fs::path steam = home() / ".local/share/Steam";
    const fake::fs::path library = elsewhere() / "SteamLibrary";
    fake::makeFolder(library);
    const fake::fs::path vdf = steam / "steamapps/libraryfolders.vdf";
    fake::writeFile(vdf, "\"libraryfolders\" { \"1\" { \"path\" \"" + library.string() + "\" } }\n");
    // The first run shows that the list is read: the install, then the library it names.
    EXPECT_EQ(wine::steamLibraries(home()), (std::vector<files::Path>{fake::canonical(steam), fake::canonical(library)}));
    std::error_code error;
    // Growing the list to 16 MiB plus one byte keeps its valid start, but the file is now skipped,
    // leaving only the install itself.
    fake::fs::resize_file(vdf, 16 * 1024 * 1024 + 1, error);
    ASSERT_FALSE(error) << error.message();
    EXPECT_EQ(wine::steamLibraries(home()), std::vector<files::Path>{fake::canonical(steam)});
}

TEST_F(SteamLibraries, AddsTheListedLibrariesOnceEach)
{
    // ~/.steam/steam is the usual link to the native install: one library,
    // listed by both, and a second disk listed twice.
    const fake::fs::path steam = home() / ".local/share/Steam";
    const fake::fs::path library = elsewhere() / "SteamLibrary";
    fake::makeFolder(library);
    fake::makeFolder(home() / ".steam");
    // ~/.steam/steam points at the native install, so both roots resolve to one folder, which must
    // be listed once.
    fake::fs::create_directory_symlink(steam, home() / ".steam/steam");
    // The list names the install itself, the library twice (once with a trailing slash) and a
    // folder that does not exist.
    fake::writeFile(steam / "steamapps/libraryfolders.vdf",
                    "\"libraryfolders\" { \"0\" { \"path\" \"" + steam.string() + "\" } \"1\" { \"path\" \""
                        + library.string() + "\" } \"2\" { \"path\" \"" + library.string()
                        + "/\" } \"3\" { \"path\" \"" + (elsewhere() / "unplugged").string() + "\" } }\n");
    // Only the install and then the library remain. The repeats collapse and the missing folder is
    // dropped.
    EXPECT_EQ(wine::steamLibraries(home()), (std::vector<files::Path>{fake::canonical(steam), fake::canonical(library)}));
}

#endif

} // namespace
