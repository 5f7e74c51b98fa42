// Windows folders mapped into a Wine prefix, case-blind folder lookup, and
// the order in which prefixes are searched.
#include "core/wine/paths.h"

#include "wine_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace fs = fake::fs;

TEST(IsWindowsPath, TellsWindowsPathsFromHostPaths)
{
    for (const char *path : {"C:\\Civ3", "c:", "z:/home", "\\Saves", "\\\\server\\share", "A:", "Z:", "a:"})
        EXPECT_TRUE(wine::isWindowsPath(path)) << path;
    for (const char *path : {"/home/me", "Saves", "", "1:\\x", "C", "é:\\x", "@:", "[:", "`:", "{:"})
        EXPECT_FALSE(wine::isWindowsPath(path)) << path;
}

// A prefix whose C: has the game's folders in other case than the registry
// names them, as when a game is copied in by hand, and whose D: is a folder
// elsewhere.
class FolderInPrefix : public fake::TempHome {
protected:
    void SetUp() override
    {
        fake::TempHome::SetUp();
        m_prefix = home() / ".wine";
        fake::linkDriveC(m_prefix);
        fake::makeFolder(m_prefix / "drive_c/program files/infogrames/CIV3/saves");
        fake::writeFile(m_prefix / "drive_c/program files/infogrames/CIV3/saves/game.SAV", "C");
        fake::makeFolder(elsewhere() / "cdrom/Saves");
        fs::create_directory_symlink(elsewhere() / "cdrom", m_prefix / "dosdevices/d:");
        fake::makeFolder(elsewhere() / "floppy/Saves");
        fs::create_directory_symlink(elsewhere() / "floppy", m_prefix / "dosdevices/a:");
        fake::makeFolder(elsewhere() / "host/Saves");
        fs::create_directory_symlink(elsewhere() / "host", m_prefix / "dosdevices/z:");
    }

    fs::path m_prefix;
};

TEST_F(FolderInPrefix, MapsWindowsFoldersIntoThePrefix)
{
    const fs::path saves = fake::canonical(m_prefix / "drive_c/program files/infogrames/CIV3/saves");
    const struct {
        const char *windowsPath;
        fs::path folder;
    } cases[] = {
        {R"(C:\Program Files\Infogrames\Civ3\Saves)", saves},
        {R"(c:/program files/INFOGRAMES/civ3/SAVES/)", saves},
        {R"(C:\Program Files\Infogrames\Civ3\\Saves)", saves},
        {R"(C:\Program Files\Infogrames\Civ3\Saves\..\.\Saves)", saves},
        {R"(C:\Program Files\.\..\Program Files\Infogrames\Civ3\Saves)", saves},
        {R"(C:\..\Program Files\Infogrames\Civ3\Saves)", saves},
        {R"(\Program Files\Infogrames\Civ3\Saves)", saves},
        {R"(D:\Saves)", fake::canonical(elsewhere() / "cdrom/Saves")},
        {R"(A:\Saves)", fake::canonical(elsewhere() / "floppy/Saves")},
        {R"(a:\Saves)", fake::canonical(elsewhere() / "floppy/Saves")},
        {R"(Z:\Saves)", fake::canonical(elsewhere() / "host/Saves")},
        {R"(C:)", fake::canonical(m_prefix / "drive_c")},
        {R"(C:\Program Files\Infogrames\Civ3\Scenarios)", {}},
        {R"(C:\Program Files\Infogrames\Civ3\Saves\game.SAV)", {}},
        {R"(E:\Saves)", {}},
        {R"(\Saves)", {}},
        {"/home", {}},
        {"/Program Files/Infogrames/Civ3/Saves", {}},
        {"Program Files/Infogrames/Civ3/Saves", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(wine::folderInPrefix(m_prefix, c.windowsPath), c.folder) << c.windowsPath;
}

TEST_F(FolderInPrefix, TwoFoldersDifferingInCaseGiveTheSameAnswerEveryTime)
{
    fake::makeFolder(m_prefix / "drive_c/GAMES/b");
    fake::makeFolder(m_prefix / "drive_c/Games/a");
    EXPECT_EQ(wine::folderInPrefix(m_prefix, R"(C:\games)"), fake::canonical(m_prefix / "drive_c/GAMES"));
}

// Both spellings on disk: the one the path gives is taken, and only a name
// that matches neither exactly falls back to the first in name order.
TEST_F(FolderInPrefix, TheExactNameWinsOverAnotherCase)
{
    const fs::path game = m_prefix / "drive_c/Games/Civ3";
    for (const char *name : {"Saves", "SAVES", "saves"})
        fake::makeFolder(game / name);
    const struct {
        const char *windowsPath;
        const char *folder;
    } cases[] = {
        {R"(C:\Games\Civ3\Saves)", "Saves"},
        {R"(C:\Games\Civ3\saves)", "saves"},
        {R"(C:\Games\Civ3\SAVES)", "SAVES"},
        {R"(C:\Games\Civ3\sAVES)", "SAVES"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(wine::folderInPrefix(m_prefix, c.windowsPath), fake::canonical(game / c.folder)) << c.windowsPath;
}

// Root may list every folder; so the lookup runs as a user who may not. The
// exact name is reached through the folder; another case needs its listing.
TEST_F(FolderInPrefix, AFolderThatCannotBeListedHidesWhatIsBelowIt)
{
    fake::makeFolder(m_prefix / "drive_c/Locked/Saves");
    fake::makeFolder(m_prefix / "drive_c/Open/Saves");
    support::openToEveryone(home().parent_path());
    // Everyone may pass through the folder, no one may list it.
    fs::permissions(m_prefix / "drive_c/Locked", fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
    const struct {
        const char *windowsPath;
        fs::path folder;
    } cases[] = {
        {R"(C:\locked\saves)", {}},
        {R"(C:\Locked\Saves)", fake::canonical(m_prefix / "drive_c/Locked/Saves")},
        {R"(C:\open\saves)", fake::canonical(m_prefix / "drive_c/Open/Saves")},
    };
    std::string expected;
    for (const auto &c : cases)
        expected += std::string(c.windowsPath) + " -> " + c.folder.string() + "\n";
    const std::string found = support::runUnprivileged([&] {
        std::string lines;
        for (const auto &c : cases)
            lines += std::string(c.windowsPath) + " -> " + wine::folderInPrefix(m_prefix, c.windowsPath).string() + "\n";
        return lines;
    });
    EXPECT_EQ(found, expected);
}

TEST_F(FolderInPrefix, FolderBelowAHostFolderMatchesAnyCase)
{
    const fs::path root = elsewhere() / "Sid Meier's Civilization III Complete";
    fake::makeFolder(root / "CONQUESTS/Saves/Auto");
    EXPECT_EQ(wine::folderBelow(root, "Conquests\\Saves/auto"), fake::canonical(root / "CONQUESTS/Saves/Auto"));
    EXPECT_EQ(wine::folderBelow(root, ""), fake::canonical(root));
    fake::makeFolder(root / "Scénarios");
    EXPECT_EQ(wine::folderBelow(root, "SCÉNARIOS"), fake::canonical(root / "Scénarios"));
    EXPECT_EQ(wine::folderBelow(root, "civ3PTW\\Saves"), fs::path());
    EXPECT_EQ(wine::folderBelow(elsewhere() / "missing", "Saves"), fs::path());
    fake::writeFile(root / "notes.txt", "not a folder");
    EXPECT_EQ(wine::folderBelow(root / "notes.txt", ""), fs::path());
}

// ---- Where the prefixes are -------------------------------------------------------

class PrefixSearchOrder : public fake::TempHome {};

TEST_F(PrefixSearchOrder, WinePrefixThenDotWineThenProtonPrefixes)
{
    const fs::path custom = elsewhere() / "custom";
    const fs::path proton = home() / ".local/share/Steam/steamapps/compatdata/3910/pfx";
    const fs::path otherGame = home() / ".local/share/Steam/steamapps/compatdata/228980/pfx";
    for (const fs::path &prefix : {custom, home() / ".wine", proton, otherGame})
        fake::makeFolder(prefix);
    setWinePrefix(custom);
    EXPECT_EQ(wine::prefixSearchOrder(),
              (std::vector<files::Path>{fake::canonical(custom), fake::canonical(home() / ".wine"), fake::canonical(proton)}));

    // A WINEPREFIX that names a file, or nothing that exists, is no prefix.
    fake::writeFile(elsewhere() / "file", "not a prefix");
    for (const fs::path &prefix : {elsewhere() / "file", elsewhere() / "gone"}) {
        setWinePrefix(prefix);
        EXPECT_EQ(wine::prefixSearchOrder(), (std::vector<files::Path>{fake::canonical(home() / ".wine"), fake::canonical(proton)})) << prefix;
    }

    // WINEPREFIX may name ~/.wine itself: it is searched once.
    setWinePrefix(home() / ".wine/");
    EXPECT_EQ(wine::prefixSearchOrder(), (std::vector<files::Path>{fake::canonical(home() / ".wine"), fake::canonical(proton)}));
}

TEST_F(PrefixSearchOrder, FindsTheProtonPrefixInEveryLibrary)
{
    const fs::path steam = home() / ".local/share/Steam";
    const fs::path library = elsewhere() / "SteamLibrary";
    fake::makeFolder(library / "steamapps/compatdata/3910/pfx");
    fake::writeFile(steam / "steamapps/libraryfolders.vdf",
                    "\"libraryfolders\" { \"1\" { \"path\" \"" + library.string() + "\" } }");
    EXPECT_EQ(wine::prefixSearchOrder(), std::vector<files::Path>{fake::canonical(library / "steamapps/compatdata/3910/pfx")});
}

// Without HOME nothing is relative to it: not even the working folder,
// where a relative ".wine" or ".local/share/Steam" would be looked for.
TEST_F(PrefixSearchOrder, NothingWithoutAHome)
{
    for (const char *folder : {".wine", ".local/share/Steam/steamapps/compatdata/3910/pfx"})
        fake::makeFolder(home() / folder);
    const fs::path before = fs::current_path();
    fs::current_path(home());
    fake::unsetVariable("HOME");
    EXPECT_TRUE(wine::homeFolder().empty());
    EXPECT_TRUE(wine::prefixSearchOrder().empty());
    EXPECT_TRUE(wine::prefixSearchOrder({}, {}).empty());
    EXPECT_EQ(wine::prefixSearchOrder(home() / ".wine", {}), std::vector<files::Path>{fake::canonical(home() / ".wine")});
    fs::current_path(before);
}

} // namespace
