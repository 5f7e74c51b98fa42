// Finding the save folders: every key in both registry views, Steam
// libraries and GOG's folder in fake Wine prefixes of a temporary home, the
// order and the dropping of repeats, and folders that cannot be used.
#include "core/savefolders.h"
#include "core/wine/paths.h"

#include "wine_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using savefolders::GameRegistry;
using savefolders::RegistryView;
using savefolders::SaveFolder;
using savefolders::SaveFolderKind;
using savefolders::findSaveFolders;
using savefolders::saveFolderName;
using savefolders::saveFolderTag;

namespace fs = fake::fs;
using fake::Arch;
using K = SaveFolderKind;

// Fixture for the tests that set up their own homes; it adds nothing to fake::TempHome, whose
// home() and elsewhere() folders each test fills.
class FindSaveFoldersHere : public fake::TempHome {};

// Wine prefixes and Steam trees are folders of a Linux or macOS host, linked
// as Wine and Steam link them; Windows has neither, so these run elsewhere.
#ifndef _WIN32

const std::string Conquests32 = "Software\\\\Wow6432Node\\\\Infogrames\\\\Conquests";
// Key names as a section of system.reg spells them, each backslash doubled; the Wow6432Node forms
// are the 32-bit view of a 64-bit prefix, and the cases below show that a 32-bit prefix ignores
// them.
const std::string Conquests = "Software\\\\Infogrames\\\\Conquests";
const std::string Ptw32 = "Software\\\\Wow6432Node\\\\Infogrames\\\\Civ3PTW";
const std::string Ptw = "Software\\\\Infogrames\\\\Civ3PTW";
// This key names the root folder of the whole install, not an expansion, so its Saves folder is
// the base game's and the expansions sit below it.
const std::string Civ3 = "Software\\\\Infogrames Interactive\\\\Civilization III";
const std::string Civ3Of32 = "Software\\\\Wow6432Node\\\\Infogrames Interactive\\\\Civilization III";

// Where the Complete edition sits in Steam's own library, from the home folder.
const std::string SteamGame = ".local/share/Steam/steamapps/common/Sid Meier's Civilization III Complete";
// No key points here: the finder looks for this folder inside the prefix's drive C on its own, as
// the GogFolderInThePrefix case shows.
const std::string GogGame = ".wine/drive_c/GOG Games/Civilization III Complete";

// A value line "name"="text" with the text's backslashes escaped as Wine does.
std::string value(const std::string &name, const std::string &text)
{
    // Each backslash is doubled and other characters pass as they are, so C:\Civ3 becomes
    // "install_path"="C:\\Civ3", the escaped form the finder's reader must undo.
    std::string escaped;
    for (char c : text) {
        if (c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return "\"" + name + "\"=\"" + escaped + "\"";
}

// One parameterised case: a prefix of the given architecture, its registry text, the folders to
// create, and the pairs the finder must return, in exactly that order.
struct FinderCase {
    const char *name;
    // Decides which views the prefix has; only a 64-bit prefix makes the Wow6432Node keys count,
    // as a second view.
    Arch arch;
    std::string keys;                                  // key sections of ~/.wine/system.reg
    std::vector<std::string> folders;                  // made below the home folder
    std::vector<std::pair<K, std::string>> expected;   // below the home folder
};

// GoogleTest calls this to print a failing parameter; printing only the name keeps failure
// messages short.
void PrintTo(const FinderCase &c, std::ostream *out)
{
    *out << c.name;
}

// A local shorthand for fake::keySection that keeps the table below readable.
std::string section(const std::string &key, const std::string &values)
{
    return fake::keySection(key, values);
}

// Order of kinds in every expectation: Conquests saves, Conquests autosaves, PTW saves, base game
// saves. Autosaves appear only where Saves/Auto exists, and a Saves folder is listed even when
// only its Auto child was named. A key's kind decides the folder's kind, not the folder's name, as
// C3C shows. An expansion key also yields its sibling folders under the parent, unless that parent
// is a drive root. Unusable text (a dword, empty text, an unexpanded variable), another drive, or
// a key naming a drive yields nothing.
const FinderCase FinderCases[] = {
    {"ConquestsKeyIn32BitPrefix", Arch::Win32,
     section(Conquests, value("install_path", R"(C:\Civ3\Conquests)")),
     {".wine/drive_c/Civ3/Conquests/Saves/Auto"},
     {{K::ConquestsSaves, ".wine/drive_c/Civ3/Conquests/Saves"}, {K::ConquestsAutosaves, ".wine/drive_c/Civ3/Conquests/Saves/Auto"}}},
    {"ConquestsKeyIn32BitViewOf64BitPrefix", Arch::Win64,
     section(Conquests32, value("install_path", R"(C:\Civ3\Conquests)")),
     {".wine/drive_c/Civ3/Conquests/Saves/Auto"},
     {{K::ConquestsSaves, ".wine/drive_c/Civ3/Conquests/Saves"}, {K::ConquestsAutosaves, ".wine/drive_c/Civ3/Conquests/Saves/Auto"}}},
    {"ConquestsKeyIn64BitViewOf64BitPrefix", Arch::Win64,
     section(Conquests, value("install_path", R"(C:\Civ3\Conquests)")),
     {".wine/drive_c/Civ3/Conquests/Saves"},
     {{K::ConquestsSaves, ".wine/drive_c/Civ3/Conquests/Saves"}}},
    {"ValueNameInAnyCase", Arch::Win32,
     section(Conquests, value("Install_Path", R"(C:\Civ3\Conquests)")),
     {".wine/drive_c/Civ3/Conquests/Saves"},
     {{K::ConquestsSaves, ".wine/drive_c/Civ3/Conquests/Saves"}}},
    {"PtwKeyWithTrailingBackslash", Arch::Win32,
     section(Ptw, value("Install_Path", R"(C:\Civ3\civ3PTW\)")),
     {".wine/drive_c/Civ3/civ3PTW/Saves", ".wine/drive_c/Civ3/Conquests/Saves"},
     {{K::ConquestsSaves, ".wine/drive_c/Civ3/Conquests/Saves"}, {K::PtwSaves, ".wine/drive_c/Civ3/civ3PTW/Saves"}}},
    {"PtwKeyIn32BitViewOf64BitPrefix", Arch::Win64,
     section(Ptw32, value("Install_Path", R"(C:\Civ3\civ3PTW)")),
     {".wine/drive_c/Civ3/civ3PTW/Saves"},
     {{K::PtwSaves, ".wine/drive_c/Civ3/civ3PTW/Saves"}}},
    {"OriginalKeyNamesTheRootWithTrailingBackslash", Arch::Win64,
     section(Civ3Of32, value("Install_Path", R"(C:\Program Files (x86)\Infogrames Interactive\Civilization III\)")),
     {".wine/drive_c/Program Files (x86)/Infogrames Interactive/Civilization III/Saves",
      ".wine/drive_c/Program Files (x86)/Infogrames Interactive/Civilization III/Conquests/Saves/Auto",
      ".wine/drive_c/Program Files (x86)/Infogrames Interactive/Civilization III/civ3PTW/Saves"},
     {{K::ConquestsSaves, ".wine/drive_c/Program Files (x86)/Infogrames Interactive/Civilization III/Conquests/Saves"},
      {K::ConquestsAutosaves, ".wine/drive_c/Program Files (x86)/Infogrames Interactive/Civilization III/Conquests/Saves/Auto"},
      {K::PtwSaves, ".wine/drive_c/Program Files (x86)/Infogrames Interactive/Civilization III/civ3PTW/Saves"},
      {K::Civ3Saves, ".wine/drive_c/Program Files (x86)/Infogrames Interactive/Civilization III/Saves"}}},
    {"OriginalKeyIn64BitView", Arch::Win64,
     section(Civ3, value("Install_Path", R"(C:\Civ3\)")),
     {".wine/drive_c/Civ3/Saves"},
     {{K::Civ3Saves, ".wine/drive_c/Civ3/Saves"}}},
    {"AnExpansionsKeyLeadsToItsSiblings", Arch::Win32,
     section(Ptw, value("Install_Path", R"(C:\Civ3\civ3PTW)")),
     {".wine/drive_c/Civ3/civ3PTW/Saves", ".wine/drive_c/Civ3/Conquests/Saves", ".wine/drive_c/Civ3/Saves"},
     {{K::ConquestsSaves, ".wine/drive_c/Civ3/Conquests/Saves"}, {K::PtwSaves, ".wine/drive_c/Civ3/civ3PTW/Saves"},
      {K::Civ3Saves, ".wine/drive_c/Civ3/Saves"}}},
    {"FolderNamesInAnyCase", Arch::Win32,
     section(Conquests, value("install_path", R"(C:\CIV3\conquests)")),
     {".wine/drive_c/Civ3/Conquests/SAVES/auto"},
     {{K::ConquestsSaves, ".wine/drive_c/Civ3/Conquests/SAVES"}, {K::ConquestsAutosaves, ".wine/drive_c/Civ3/Conquests/SAVES/auto"}}},
    {"SteamLibraryWithoutAnyKey", Arch::Win64, "",
     {SteamGame + "/Conquests/Saves/Auto", SteamGame + "/Civ3PTW/Saves", SteamGame + "/Saves"},
     {{K::ConquestsSaves, SteamGame + "/Conquests/Saves"}, {K::ConquestsAutosaves, SteamGame + "/Conquests/Saves/Auto"},
      {K::PtwSaves, SteamGame + "/Civ3PTW/Saves"}, {K::Civ3Saves, SteamGame + "/Saves"}}},
    {"GogFolderInThePrefix", Arch::Win64, "",
     {GogGame + "/Conquests/Saves/Auto"},
     {{K::ConquestsSaves, GogGame + "/Conquests/Saves"}, {K::ConquestsAutosaves, GogGame + "/Conquests/Saves/Auto"}}},
    {"PtwKeyAndSteamLibraryBoth", Arch::Win32,
     section(Ptw, value("Install_Path", R"(C:\Civ3\civ3PTW)")),
     {".wine/drive_c/Civ3/civ3PTW/Saves", SteamGame + "/Conquests/Saves/Auto"},
     {{K::ConquestsSaves, SteamGame + "/Conquests/Saves"}, {K::ConquestsAutosaves, SteamGame + "/Conquests/Saves/Auto"},
      {K::PtwSaves, ".wine/drive_c/Civ3/civ3PTW/Saves"}}},
    {"AFolderFoundTwiceIsListedOnce", Arch::Win64,
     section(Conquests32, value("install_path", R"(C:\Civ3\Conquests)"))
         + section(Conquests, value("install_path", R"(c:\civ3\conquests\)"))
         + section(Civ3Of32, value("Install_Path", R"(C:\Civ3\)")),
     {".wine/drive_c/Civ3/Conquests/Saves"},
     {{K::ConquestsSaves, ".wine/drive_c/Civ3/Conquests/Saves"}}},
    {"KeysWithoutUsableText", Arch::Win32,
     section(Conquests, "\"install_path\"=dword:00000001") + section(Ptw, value("Install_Path", ""))
         + section(Civ3, value("Install_Path", R"(%ProgramFiles%\Civ3)")),
     {".wine/drive_c/Saves", ".wine/drive_c/Civ3/Saves"},
     {}},
    {"KeysNamingFoldersThatAreNotThere", Arch::Win32,
     section(Conquests, value("install_path", R"(C:\Civ3\Conquests)")) + section(Ptw, value("Install_Path", R"(E:\civ3PTW)")),
     {".wine/drive_c/Civ3/Conquests"},
     {}},
    {"ConquestsKeyNamingAFolderOfAnotherName", Arch::Win32,
     section(Conquests, value("install_path", R"(C:\Civ3\C3C)")),
     {".wine/drive_c/Civ3/C3C/Saves/Auto"},
     {{K::ConquestsSaves, ".wine/drive_c/Civ3/C3C/Saves"}, {K::ConquestsAutosaves, ".wine/drive_c/Civ3/C3C/Saves/Auto"}}},
    {"ConquestsKeyLeadsToItsSiblings", Arch::Win32,
     section(Conquests, value("install_path", R"(C:\Civ3\Conquests)")),
     {".wine/drive_c/Civ3/Conquests/Saves", ".wine/drive_c/Civ3/civ3PTW/Saves", ".wine/drive_c/Civ3/Saves"},
     {{K::ConquestsSaves, ".wine/drive_c/Civ3/Conquests/Saves"}, {K::PtwSaves, ".wine/drive_c/Civ3/civ3PTW/Saves"},
      {K::Civ3Saves, ".wine/drive_c/Civ3/Saves"}}},
    {"InstallPathWrittenWithSlashes", Arch::Win32,
     section(Ptw, value("Install_Path", "C:/Civ3/civ3PTW/")),
     {".wine/drive_c/Civ3/civ3PTW/Saves", ".wine/drive_c/Civ3/Conquests/Saves", ".wine/drive_c/Civ3/Saves"},
     {{K::ConquestsSaves, ".wine/drive_c/Civ3/Conquests/Saves"}, {K::PtwSaves, ".wine/drive_c/Civ3/civ3PTW/Saves"},
      {K::Civ3Saves, ".wine/drive_c/Civ3/Saves"}}},
    // A game is never installed at a drive's root: a key naming the drive
    // is broken, and the folders at the root are not the game's.
    {"KeysNamingADrive", Arch::Win64,
     section(Conquests32, value("install_path", R"(C:\)")) + section(Ptw32, value("Install_Path", "c:"))
         + section(Civ3Of32, value("Install_Path", "C:/")) + section(Civ3, value("Install_Path", R"(\)")),
     {".wine/drive_c/Saves/Auto", ".wine/drive_c/Conquests/Saves/Auto", ".wine/drive_c/civ3PTW/Saves"},
     {}},
    {"AnExpansionAtADrivesRootHasNoSiblings", Arch::Win32,
     section(Ptw, value("Install_Path", R"(C:\civ3PTW)")),
     {".wine/drive_c/civ3PTW/Saves", ".wine/drive_c/Conquests/Saves/Auto", ".wine/drive_c/Saves"},
     {{K::PtwSaves, ".wine/drive_c/civ3PTW/Saves"}}},
    {"AnExpansionAtTheCurrentDrivesRootHasNoSiblings", Arch::Win32,
     section(Conquests, value("install_path", R"(\Conquests)")),
     {".wine/drive_c/Conquests/Saves", ".wine/drive_c/civ3PTW/Saves", ".wine/drive_c/Saves"},
     {{K::ConquestsSaves, ".wine/drive_c/Conquests/Saves"}}},
    // The game is a 32-bit program: its own view comes first.
    {"BothViewsOfA64BitPrefix32BitFirst", Arch::Win64,
     section(Conquests, value("install_path", R"(C:\B\Conquests)"))
         + section(Conquests32, value("install_path", R"(C:\A\Conquests)")),
     {".wine/drive_c/A/Conquests/Saves", ".wine/drive_c/B/Conquests/Saves"},
     {{K::ConquestsSaves, ".wine/drive_c/A/Conquests/Saves"}, {K::ConquestsSaves, ".wine/drive_c/B/Conquests/Saves"}}},
    // A 32-bit prefix has one view: a Wow6432Node key there is no view of it.
    {"A32BitPrefixHasOneView", Arch::Win32,
     section(Conquests32, value("install_path", R"(C:\A\Conquests)"))
         + section(Conquests, value("install_path", R"(C:\B\Conquests)")),
     {".wine/drive_c/A/Conquests/Saves", ".wine/drive_c/B/Conquests/Saves"},
     {{K::ConquestsSaves, ".wine/drive_c/B/Conquests/Saves"}}},
    {"NothingAtAll", Arch::Win32, "", {}, {}},
};

// Parameterised fixture over FinderCases; found() turns SaveFolder results into kind-and-path
// pairs so EXPECT_EQ can compare them with the table and print both sides.
class FindSaveFolders : public fake::TempHome, public ::testing::WithParamInterface<FinderCase> {
protected:
    std::vector<std::pair<K, files::Path>> found()
    {
        std::vector<std::pair<K, files::Path>> folders;
        // The no-argument overload searches the environment, which in these tests means the
        // prefixes and the Steam tree under the fixture's temporary home.
        for (const SaveFolder &folder : findSaveFolders())
            folders.emplace_back(folder.kind, folder.path);
        return folders;
    }
};

// The steps run in order: the prefix and its drive link, then system.reg, then the folders. The
// expected paths are resolved only after the folders exist, because a folder that is not there
// cannot be resolved.
TEST_P(FindSaveFolders, FindsWhatEachSourceLeadsTo)
{
    const FinderCase &c = GetParam();
    fake::linkDriveC(home() / ".wine");
    fake::writeFile(home() / ".wine/system.reg", fake::systemReg(c.arch, c.keys));
    for (const std::string &folder : c.folders)
        fake::makeFolder(home() / folder);
    std::vector<std::pair<K, files::Path>> expected;
    for (const auto &[kind, folder] : c.expected) {
        // The finder reports resolved paths, so the expected ones are resolved as well; a plain
        // join under home() would not match wherever the path passes through a link.
        expected.emplace_back(kind, fake::canonical(home() / folder));
        // An empty path means the case expects a folder it never created; the assert names that
        // folder instead of letting the comparison fail with no clue.
        ASSERT_FALSE(expected.back().second.empty()) << folder;
    }
    EXPECT_EQ(found(), expected);
}

// Each instance is named after its case's name field, so the names must stay unique and usable as
// identifiers.
INSTANTIATE_TEST_SUITE_P(Wine, FindSaveFolders, ::testing::ValuesIn(FinderCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Several prefixes and libraries -------------------------------------------

TEST_F(FindSaveFoldersHere, KindsComeFirstThenTheOrderOfTheSources)
{
    // WINEPREFIX's PTW key, ~/.wine's original game, the Proton prefix's
    // Conquests key, a second Steam library with the Complete edition.
    const fs::path custom = elsewhere() / "custom";
    const fs::path steam = home() / ".local/share/Steam";
    // The Proton prefix is named by no key or variable; the finder must reach it through Steam's
    // compatdata layout alone.
    const fs::path proton = steam / "steamapps/compatdata/3910/pfx";
    const fs::path library = elsewhere() / "SteamLibrary";
    for (const fs::path &prefix : {custom, home() / ".wine", proton})
        fake::linkDriveC(prefix);
    fake::writeFile(custom / "system.reg", fake::systemReg(Arch::Win32, section(Ptw, value("Install_Path", R"(C:\A\civ3PTW)"))));
    fake::writeFile(home() / ".wine/system.reg", fake::systemReg(Arch::Win32, section(Civ3, value("Install_Path", R"(C:\B\)"))));
    fake::writeFile(proton / "system.reg",
                    fake::systemReg(Arch::Win64, section(Conquests32, value("install_path", R"(C:\C\Conquests)"))));
    // A minimal library list naming one library outside the home folder; the finder must read its
    // path out of this text.
    fake::writeFile(steam / "steamapps/libraryfolders.vdf",
                    "\"libraryfolders\" { \"1\" { \"path\" \"" + library.string() + "\" } }");
    const fs::path complete = library / "steamapps/common/Sid Meier's Civilization III Complete";
    // .wine's B/Conquests/Saves is found only because the root key's install folder has a
    // Conquests child. The library has no civ3PTW folder, so it gives no PTW saves.
    for (const fs::path &folder : {custom / "drive_c/A/civ3PTW/Saves", home() / ".wine/drive_c/B/Saves",
                                   home() / ".wine/drive_c/B/Conquests/Saves", proton / "drive_c/C/Conquests/Saves/Auto",
                                   complete / "Conquests/Saves", complete / "Saves"})
        fake::makeFolder(folder);
    // Set after the files exist, so the finder sees a complete custom prefix as WINEPREFIX.
    setWinePrefix(custom);

    // Kind comes first. Within a kind, the sources keep their order: WINEPREFIX, then ~/.wine,
    // then the Proton prefix, then the libraries. For example, the three Conquests saves run B,
    // then C, then the library.
    const std::vector<std::pair<K, files::Path>> expected = {
        {K::ConquestsSaves, fake::canonical(home() / ".wine/drive_c/B/Conquests/Saves")},
        {K::ConquestsSaves, fake::canonical(proton / "drive_c/C/Conquests/Saves")},
        {K::ConquestsSaves, fake::canonical(complete / "Conquests/Saves")},
        {K::ConquestsAutosaves, fake::canonical(proton / "drive_c/C/Conquests/Saves/Auto")},
        {K::PtwSaves, fake::canonical(custom / "drive_c/A/civ3PTW/Saves")},
        {K::Civ3Saves, fake::canonical(home() / ".wine/drive_c/B/Saves")},
        {K::Civ3Saves, fake::canonical(complete / "Saves")},
    };
    std::vector<std::pair<K, files::Path>> found;
    for (const SaveFolder &folder : findSaveFolders())
        found.emplace_back(folder.kind, folder.path);
    EXPECT_EQ(found, expected);
}

// A folder the user may not list would open the dialog on nothing. Its
// neighbour, which the user may list, shows that the finder reached them both.
TEST_F(FindSaveFoldersHere, LeavesOutAFolderTheUserMayNotList)
{
    fake::linkDriveC(home() / ".wine");
    fake::writeFile(home() / ".wine/system.reg",
                    fake::systemReg(Arch::Win32, section(Civ3, value("Install_Path", R"(C:\Civ3)"))));
    const fs::path root = home() / ".wine/drive_c/Civ3";
    fake::makeFolder(root / "Conquests/Saves");
    fake::makeFolder(root / "Saves");
    // The unprivileged user must be able to walk down to the home folder, or every folder would
    // vanish and the test would prove nothing.
    support::openToEveryone(home().parent_path());
    // Write and search without read: the folder can be entered but not listed.
    fs::permissions(root / "Saves", fs::perms::owner_write | fs::perms::owner_exec);

    // Runs as a user without privileges, since a privileged user can list any folder whatever its
    // mode bits. The result comes back as one block of text, a tag and a path on each line.
    const std::string found = support::runUnprivileged([] {
        std::string lines;
        for (const SaveFolder &folder : findSaveFolders())
            lines += std::string(saveFolderTag(folder.kind)) + " " + folder.path.string() + "\n";
        return lines;
    });
    // Only the listable neighbour is left, under its script tag; an empty result would mean the
    // finder never reached either folder.
    EXPECT_EQ(found, "conquests " + fake::canonical(root / "Conquests/Saves").string() + "\n");
}

TEST_F(FindSaveFoldersHere, FileAndBrokenLinkAreNoFolders)
{
    fake::linkDriveC(home() / ".wine");
    fake::writeFile(home() / ".wine/system.reg",
                    fake::systemReg(Arch::Win32, section(Civ3, value("Install_Path", R"(C:\Civ3)"))));
    const fs::path root = home() / ".wine/drive_c/Civ3";
    fake::makeFolder(root / "civ3PTW");
    // A regular file where Saves should be must not count as a save folder.
    fake::writeFile(root / "civ3PTW/Saves", "a file where the folder should be");
    fake::makeFolder(root / "Conquests");
    // The link Conquests/Saves points to root/gone, which is never created, so it leads to no
    // folder. No base-game Saves exists either, so the result must be empty.
    fs::create_directory_symlink(root / "gone", root / "Conquests/Saves");
    EXPECT_TRUE(findSaveFolders().empty());
}

#endif

// ---- Any registry: the seam the Windows registry fills ---------------------------

// A registry that answers from a table, and whose C: is a folder of the test.
class TableRegistry final : public GameRegistry {
public:
    // A stand-alone registry for the two-argument findSaveFolders: one map from view and
    // "key|name" to text, and a test folder that plays drive C.
    TableRegistry(fs::path driveC, std::map<std::pair<RegistryView, std::string>, std::string> values)
        : m_driveC(std::move(driveC)), m_values(std::move(values)) {}

    std::optional<std::string> readString(RegistryView view, std::string_view key, std::string_view name) const override
    {
        // The key and the value name are joined with "|", so a lookup is an exact, case-sensitive
        // match on both, in the view asked for.
        const auto it = m_values.find({view, std::string(key) + "|" + std::string(name)});
        return it == m_values.end() ? std::nullopt : std::optional<std::string>(it->second);
    }

    files::Path hostFolder(std::string_view windowsFolder) const override
    {
        if (!windowsFolder.starts_with("C:\\"))
            return {};
        // The three characters of "C:\" are dropped, and the rest is resolved below m_driveC by
        // wine::folderBelow.
        return wine::folderBelow(m_driveC, windowsFolder.substr(3));
    }

private:
    fs::path m_driveC;
    std::map<std::pair<RegistryView, std::string>, std::string> m_values;
};

TEST_F(FindSaveFoldersHere, AsksEveryRegistryInBothViewsForTheGamesKeys)
{
    // One drive C is shared by both registries; each key points into a different subtree, so every
    // result shows which registry and view it came from.
    const fs::path c = elsewhere() / "C";
    fake::makeFolder(c / "View64/Conquests/Saves");
    fake::makeFolder(c / "View32/civ3PTW/Saves");
    fake::makeFolder(c / "Other/Saves");
    // Key names here use single backslashes: an API registry is asked for them as they are, with
    // no file escaping. The Conquests key is answered only in the 64-bit view and the PTW key only
    // in the 32-bit view.
    const TableRegistry first(c, {{{RegistryView::Bits64, "SOFTWARE\\Infogrames\\Conquests|install_path"}, R"(C:\View64\Conquests)"},
                                  {{RegistryView::Bits32, "SOFTWARE\\Infogrames\\Civ3PTW|Install_Path"}, R"(C:\View32\civ3PTW)"}});
    const TableRegistry second(c, {{{RegistryView::Bits32, "SOFTWARE\\Infogrames Interactive\\Civilization III|Install_Path"}, R"(C:\Other\)"}});
    std::vector<std::pair<K, files::Path>> found;
    // Both registries are searched and no Steam library is given.
    for (const SaveFolder &folder : findSaveFolders({&first, &second}, {}))
        found.emplace_back(folder.kind, folder.path);
    EXPECT_EQ(found, (std::vector<std::pair<K, files::Path>>{
                         {K::ConquestsSaves, fake::canonical(c / "View64/Conquests/Saves")},
                         {K::PtwSaves, fake::canonical(c / "View32/civ3PTW/Saves")},
                         {K::Civ3Saves, fake::canonical(c / "Other/Saves")}}));
}

// Within a kind, the folders come in the order of the keys, each key asked
// in the 32-bit view first: the view the game itself writes.
TEST_F(FindSaveFoldersHere, AsksKeyByKeyThe32BitViewFirst)
{
    // Only the Conquests saves are compared: P/civ3PTW has no Saves of its own, but the PTW key in
    // P leads to its sibling P/Conquests/Saves.
    const fs::path c = elsewhere() / "C";
    for (const char *folder : {"A/Conquests/Saves", "B/Conquests/Saves", "P/Conquests/Saves", "P/civ3PTW"})
        fake::makeFolder(c / folder);
    const std::string conquests = "SOFTWARE\\Infogrames\\Conquests|install_path";
    const std::string ptw = "SOFTWARE\\Infogrames\\Civ3PTW|Install_Path";
    const struct {
        const char *what;
        std::map<std::pair<RegistryView, std::string>, std::string> values;
        std::vector<const char *> expected;  // Conquests saves, below C
    } cases[] = {
        {"one key in both views",
         {{{RegistryView::Bits64, conquests}, R"(C:\B\Conquests)"}, {{RegistryView::Bits32, conquests}, R"(C:\A\Conquests)"}},
         {"A/Conquests/Saves", "B/Conquests/Saves"}},
        {"the Conquests key before Play the World's",
         {{{RegistryView::Bits32, ptw}, R"(C:\P\civ3PTW)"}, {{RegistryView::Bits64, conquests}, R"(C:\B\Conquests)"}},
         {"B/Conquests/Saves", "P/Conquests/Saves"}},
    };
    for (const auto &x : cases) {
        // Labels any failure with its case, since both cases run inside one test.
        SCOPED_TRACE(x.what);
        const TableRegistry registry(c, x.values);
        std::vector<files::Path> found, expected;
        for (const SaveFolder &folder : findSaveFolders({&registry}, {}))
            if (folder.kind == K::ConquestsSaves)
                found.push_back(folder.path);
        for (const char *folder : x.expected)
            expected.push_back(fake::canonical(c / folder));
        EXPECT_EQ(found, expected);
    }
}

// Many libraries, each with the whole game: within each kind, the folders
// keep the order of their libraries, however many there are.
TEST_F(FindSaveFoldersHere, ManyLibrariesKeepTheirOrderWithinEachKind)
{
    std::vector<fs::path> libraries;
    // Eight libraries, each with the whole game; enough to show that order is kept whatever the
    // count. The civ3PTW folder here is lower case, and it is still found.
    for (int n = 0; n < 8; ++n) {
        libraries.push_back(elsewhere() / ("Library" + std::to_string(n)));
        const fs::path game = libraries.back() / "steamapps/common/Sid Meier's Civilization III Complete";
        for (const char *folder : {"Conquests/Saves/Auto", "civ3PTW/Saves", "Saves"})
            fake::makeFolder(game / folder);
    }
    std::vector<std::pair<K, files::Path>> expected;
    // The expected list is built kind by kind, the libraries in order within each kind.
    for (const auto &[kind, folder] : std::vector<std::pair<K, const char *>>{
             {K::ConquestsSaves, "Conquests/Saves"},
             {K::ConquestsAutosaves, "Conquests/Saves/Auto"},
             {K::PtwSaves, "civ3PTW/Saves"},
             {K::Civ3Saves, "Saves"}}) {
        for (const fs::path &library : libraries)
            expected.emplace_back(kind, fake::canonical(library / "steamapps/common/Sid Meier's Civilization III Complete" / folder));
    }
    std::vector<std::pair<K, files::Path>> found;
    // Only libraries are passed, with no registry, so every folder comes from them.
    for (const SaveFolder &folder : findSaveFolders({}, {libraries.begin(), libraries.end()}))
        found.emplace_back(folder.kind, folder.path);
    EXPECT_EQ(found, expected);
}

// Each kind has a name for people and a short tag for scripts; the tag is what the unprivileged
// test prints before each path.
TEST(SaveFolderNames, NameEachKindForUsersAndForScripts)
{
    const struct {
        K kind;
        const char *name;
        const char *tag;
    } cases[] = {
        {K::ConquestsSaves, "Conquests saves", "conquests"},
        {K::ConquestsAutosaves, "Conquests autosaves", "conquests-auto"},
        {K::PtwSaves, "Play the World saves", "ptw"},
        {K::Civ3Saves, "Civilization III saves", "civ3"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(saveFolderName(c.kind), c.name);
        EXPECT_EQ(saveFolderTag(c.kind), c.tag);
    }
}

} // namespace
