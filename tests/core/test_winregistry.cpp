// The Windows registry as the window's lookup reads it: keys written with
// reg.exe, in the 32-bit view where the game writes and in the plain (64-bit)
// one, as text, expandable text and a number.
//
// Runs under Wine in CI, where this program may write HKEY_LOCAL_MACHINE. On
// Windows itself it needs to run as an administrator.
#include "core/winregistry.h"

#include "core/filenames.h"
#include "core/savefolders.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

using winreg::Key;
using winreg::Root;
using winreg::Value;
using winreg::View;

const std::wstring TestKey = L"SOFTWARE\\Vantorel Tests";

// One argument of a Windows command line, quoted so that the program's
// argument parser gives it back unchanged: backslashes double only before a
// quote.
std::wstring quoted(const std::wstring &argument)
{
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(2 * backslashes, L'\\');
    return out + L"\"";
}

// Runs reg.exe with the arguments; true when it succeeds.
bool reg(const std::vector<std::wstring> &arguments)
{
    std::wstring commandLine = L"reg.exe";
    for (const std::wstring &argument : arguments)
        commandLine += L" " + quoted(argument);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                        nullptr, nullptr, &startup, &process))
        return false;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return exitCode == 0;
}

// Adds a value (or, with no type, only the key) in view: with /reg:32 for the
// 32-bit view, plainly for the other, as a 64-bit reg.exe writes by default.
bool addValue(View view, const std::wstring &key, const std::wstring &name = {},
              const std::wstring &type = {}, const std::wstring &data = {})
{
    std::vector<std::wstring> arguments = {L"add", L"HKLM\\" + TestKey + L"\\" + key};
    if (!type.empty())
        arguments.insert(arguments.end(), {L"/v", name, L"/t", type, L"/d", data});
    arguments.push_back(L"/f");
    if (view == View::Bits32)
        arguments.push_back(L"/reg:32");
    return reg(arguments);
}

// The keys every case reads, written once per Wine prefix: the last one
// written marks the set as complete for the test programs that come after.
class WinRegistry : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (winreg::keyExists(Root::LocalMachine, TestKey + L"\\Written", View::Bits64))
            return;
        const bool written =
            addValue(View::Bits32, L"Game", L"Install_Path", L"REG_SZ", L"C:\\Games\\Civ3 Łucja 健太\\") &&
            addValue(View::Bits32, L"Expandable", L"Install_Path", L"REG_EXPAND_SZ", L"%ProgramFiles%\\Civ3") &&
            addValue(View::Bits32, L"Number", L"Install_Path", L"REG_DWORD", L"42") &&
            addValue(View::Bits32, L"Empty", L"Install_Path", L"REG_SZ", L"") &&
            addValue(View::Bits32, L"No value") &&
            addValue(View::Bits64, L"Game", L"Install_Path", L"REG_SZ", L"D:\\64-bit view\\Civ3") &&
            addValue(View::Bits64, L"Only in the 64-bit view") &&
            addValue(View::Bits64, L"Written");
        if (!written)
            GTEST_FAIL() << "reg.exe could not write the test keys to HKEY_LOCAL_MACHINE";
    }
};

// What the window's lookup sees for one key: whether it exists, and what
// reading Install_Path gives.
struct Case {
    const wchar_t *key;
    View view;
    bool exists;
    Value::Kind kind;
    std::wstring text;
    std::string message;  // of readString's ReadError
};

const Case Cases[] = {
    {L"Game", View::Bits32, true, Value::Text, L"C:\\Games\\Civ3 Łucja 健太\\", ""},
    {L"Game", View::Bits64, true, Value::Text, L"D:\\64-bit view\\Civ3", ""},
    {L"Expandable", View::Bits32, true, Value::ExpandableText, L"%ProgramFiles%\\Civ3", ""},
    {L"Number", View::Bits32, true, Value::OtherType, L"", "Invalid data type for 'Install_Path'"},
    {L"Empty", View::Bits32, true, Value::Text, L"", ""},
    {L"No value", View::Bits32, true, Value::Missing, L"", ""},
    {L"Only in the 64-bit view", View::Bits32, false, Value::Missing, L"", ""},
    {L"Only in the 64-bit view", View::Bits64, true, Value::Missing, L"", ""},
    {L"Expandable", View::Bits64, false, Value::Missing, L"", ""},
    {L"No such key", View::Bits32, false, Value::Missing, L"", ""},
};

TEST_F(WinRegistry, ReadsInstallPathInEachViewAndForm)
{
    for (const Case &c : Cases) {
        const std::wstring path = TestKey + L"\\" + c.key;
        SCOPED_TRACE(testing::Message() << (c.view == View::Bits32 ? "32-bit view, key " : "64-bit view, key ")
                                        << testing::PrintToString(std::wstring(c.key)));
        EXPECT_EQ(winreg::keyExists(Root::LocalMachine, path, c.view), c.exists);
        const std::optional<Key> key = Key::open(Root::LocalMachine, path, c.view);
        ASSERT_EQ(key.has_value(), c.exists);
        if (!key)
            continue;
        const Value value = key->read(L"Install_Path");
        EXPECT_EQ(value.kind, c.kind);
        EXPECT_EQ(value.text, c.text);
        if (c.message.empty()) {
            EXPECT_EQ(key->readString(L"Install_Path"), c.text);
        } else {
            try {
                key->readString(L"Install_Path");
                ADD_FAILURE() << "no ReadError";
            } catch (const winreg::ReadError &error) {
                EXPECT_EQ(std::string(error.what()), c.message);
            }
        }
    }
}

TEST_F(WinRegistry, TakesTheKeyWithOrWithoutALeadingBackslash)
{
    EXPECT_TRUE(winreg::keyExists(Root::LocalMachine, L"\\" + TestKey + L"\\Game", View::Bits32));
    const std::optional<Key> key = Key::open(Root::LocalMachine, L"\\\\" + TestKey + L"\\Game", View::Bits32);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->readString(L"Install_Path"), L"C:\\Games\\Civ3 Łucja 健太\\");
    EXPECT_FALSE(winreg::keyExists(Root::CurrentUser, TestKey + L"\\Game", View::Bits32));
}

// A key opened by this program takes no writes: it was opened for reading.
TEST_F(WinRegistry, OpensKeysForReadingOnly)
{
    const std::optional<Key> key = Key::open(Root::LocalMachine, TestKey + L"\\Game", View::Bits32);
    ASSERT_TRUE(key);
    const DWORD data = 1;
    EXPECT_EQ(RegSetValueExW(static_cast<HKEY>(key->nativeHandle()), L"Written by the reader", 0, REG_DWORD,
                             reinterpret_cast<const BYTE *>(&data), sizeof data),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(key->read(L"Written by the reader").kind, Value::Missing);
}

// A key deleted while it is open still answers, but its values cannot be
// read any more.
TEST_F(WinRegistry, ValueOfADeletedKeyFailsToGetData)
{
    const std::wstring name = L"Deleted " + std::to_wstring(GetCurrentProcessId());
    ASSERT_TRUE(addValue(View::Bits32, name, L"Install_Path", L"REG_SZ", L"C:\\Civ3"));
    const std::optional<Key> key = Key::open(Root::LocalMachine, TestKey + L"\\" + name, View::Bits32);
    ASSERT_TRUE(key);
    ASSERT_TRUE(reg({L"delete", L"HKLM\\" + TestKey + L"\\" + name, L"/f", L"/reg:32"}));

    EXPECT_EQ(key->read(L"Install_Path").kind, Value::Unreadable);
    try {
        key->readString(L"Install_Path");
        ADD_FAILURE() << "no ReadError";
    } catch (const winreg::ReadError &error) {
        EXPECT_EQ(std::string(error.what()), "Failed to get data for 'Install_Path'");
    }
}

// The save folder finder asks the machine's own registry through the same
// reader: the game's keys in the view the game wrote them to, value names in
// any case, text plain or expandable but no number, and folder names beyond
// ASCII kept whole on their way to the disk.
TEST_F(WinRegistry, TheSaveFolderFinderReadsTheGamesKeys)
{
    namespace fs = std::filesystem;
    const fs::path game = fs::temp_directory_path() / fs::path(L"Civ3 of Łucja " + std::to_wstring(GetCurrentProcessId()));
    fs::create_directories(game / L"Conquests" / L"Saves" / L"Auto");
    fs::create_directories(game / L"civ3PTW" / L"Saves");
    const std::wstring conquests = (game / L"Conquests").wstring();
    ASSERT_TRUE(reg({L"add", L"HKLM\\SOFTWARE\\Infogrames\\Conquests", L"/v", L"install_path", L"/t", L"REG_SZ",
                     L"/d", conquests, L"/f", L"/reg:32"}));
    // Expandable text is text too, taken as it is; a number is none.
    ASSERT_TRUE(reg({L"add", L"HKLM\\SOFTWARE\\Infogrames\\Civ3PTW", L"/v", L"INSTALL_PATH", L"/t", L"REG_EXPAND_SZ",
                     L"/d", (game / L"civ3PTW").wstring(), L"/f", L"/reg:32"}));
    ASSERT_TRUE(reg({L"add", L"HKLM\\SOFTWARE\\Infogrames Interactive\\Civilization III", L"/v", L"Install_Path",
                     L"/t", L"REG_DWORD", L"/d", L"1", L"/f", L"/reg:32"}));

    const std::unique_ptr<savefolders::GameRegistry> registry = savefolders::windowsGameRegistry();
    ASSERT_TRUE(registry);
    EXPECT_EQ(registry->readString(savefolders::RegistryView::Bits32, "SOFTWARE\\Infogrames\\Conquests", "Install_Path"),
              filenames::fromPath(game / L"Conquests"));
    EXPECT_FALSE(registry->readString(savefolders::RegistryView::Bits64, "SOFTWARE\\Infogrames\\Conquests", "Install_Path"))
        << "a 32-bit game's key is not in the 64-bit view";
    EXPECT_EQ(registry->readString(savefolders::RegistryView::Bits32, "SOFTWARE\\Infogrames\\Civ3PTW", "Install_Path"),
              filenames::fromPath(game / L"civ3PTW"));
    EXPECT_FALSE(registry->readString(savefolders::RegistryView::Bits32, "SOFTWARE\\Infogrames Interactive\\Civilization III",
                                      "Install_Path"));

    std::vector<std::pair<savefolders::SaveFolderKind, files::Path>> found;
    for (const savefolders::SaveFolder &folder : savefolders::findSaveFolders({registry.get()}, {}))
        found.emplace_back(folder.kind, folder.path);
    EXPECT_EQ(found, (std::vector<std::pair<savefolders::SaveFolderKind, files::Path>>{
                         {savefolders::SaveFolderKind::ConquestsSaves, fs::canonical(game / L"Conquests" / L"Saves")},
                         {savefolders::SaveFolderKind::ConquestsAutosaves, fs::canonical(game / L"Conquests" / L"Saves" / L"Auto")},
                         {savefolders::SaveFolderKind::PtwSaves, fs::canonical(game / L"civ3PTW" / L"Saves")}}));

    reg({L"delete", L"HKLM\\SOFTWARE\\Infogrames", L"/f", L"/reg:32"});
    reg({L"delete", L"HKLM\\SOFTWARE\\Infogrames Interactive", L"/f", L"/reg:32"});
    std::error_code ignored;
    fs::remove_all(game, ignored);
}

// Steam's folder comes from the user's SteamPath, which Steam writes with
// forward slashes and in lower case, or from the machine's InstallPath in
// the 32-bit view, where its installer writes; one installation named by
// both is read once. Its libraryfolders.vdf leads to the other libraries,
// one with a name beyond ASCII; one listed that is gone is left out.
TEST(WindowsSteamLibraries, FollowsTheRegistryToEachLibrary)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / fs::path(L"Steam test " + std::to_wstring(GetCurrentProcessId()));
    const fs::path steam = root / L"Steam";
    const fs::path library = root / L"Biblioteka Łucji";
    fs::create_directories(steam / L"steamapps");
    fs::create_directories(library / L"steamapps");
    // The file is UTF-8, with Windows' separators escaped.
    std::string listed;
    int number = 0;
    for (const fs::path &folder : {steam, library, root / L"gone"}) {
        std::string text;
        for (const char c : filenames::fromPath(folder))
            text += c == '\\' ? std::string("\\\\") : std::string(1, c);
        listed += "\"" + std::to_string(number++) + "\" { \"path\" \"" + text + "\" }\n";
    }
    std::ofstream(steam / L"steamapps" / L"libraryfolders.vdf", std::ios::binary)
        << "\"libraryfolders\"\n{\n"
        << listed << "}\n";

    EXPECT_EQ(savefolders::windowsSteamLibraries(), std::vector<files::Path>{});
    std::wstring lowerSlashes = steam.wstring();
    for (wchar_t &c : lowerSlashes)
        c = c == L'\\' ? L'/' : wchar_t(towlower(c));
    ASSERT_TRUE(reg({L"add", L"HKCU\\Software\\Valve\\Steam", L"/v", L"SteamPath", L"/t", L"REG_SZ", L"/d",
                     lowerSlashes, L"/f"}));
    ASSERT_TRUE(reg({L"add", L"HKLM\\SOFTWARE\\Valve\\Steam", L"/v", L"InstallPath", L"/t", L"REG_SZ", L"/d",
                     steam.wstring(), L"/f", L"/reg:32"}));
    const std::vector<files::Path> expected{fs::canonical(steam), fs::canonical(library)};
    EXPECT_EQ(savefolders::windowsSteamLibraries(), expected);

    // The machine's entry alone leads there too.
    ASSERT_TRUE(reg({L"delete", L"HKCU\\Software\\Valve", L"/f"}));
    EXPECT_EQ(savefolders::windowsSteamLibraries(), expected);
    ASSERT_TRUE(reg({L"delete", L"HKLM\\SOFTWARE\\Valve", L"/f", L"/reg:32"}));
    EXPECT_EQ(savefolders::windowsSteamLibraries(), std::vector<files::Path>{});

    std::error_code ignored;
    fs::remove_all(root, ignored);
}

// A Windows folder is a folder of this machine only when it is one: a file
// or nothing gives no folder.
TEST(WindowsGameRegistry, AFolderIsOnlyAFolder)
{
    namespace fs = std::filesystem;
    const fs::path game = fs::temp_directory_path() / fs::path(L"Civ3 folders " + std::to_wstring(GetCurrentProcessId()));
    fs::create_directories(game / L"Saves");
    std::ofstream(game / L"notes.txt") << "not a folder";
    const std::unique_ptr<savefolders::GameRegistry> registry = savefolders::windowsGameRegistry();
    ASSERT_TRUE(registry);
    EXPECT_EQ(registry->hostFolder(filenames::fromPath(game / L"Saves")), fs::canonical(game / L"Saves"));
    EXPECT_EQ(registry->hostFolder(filenames::fromPath(game / L"notes.txt")), fs::path());
    EXPECT_EQ(registry->hostFolder(filenames::fromPath(game / L"gone")), fs::path());
    std::error_code ignored;
    fs::remove_all(game, ignored);
}

} // namespace
