// The registry accessor and the dialog's folder, as the window's start-up
// lookup uses them: HKEY_LOCAL_MACHINE, the game's key, "Install_Path".
//
// Outside Windows every case builds its own home folder with Wine prefixes
// and Steam trees in it, and a system.reg written the way wineserver writes
// them. The file format itself, Steam's lists and the mapping of Windows
// paths are tested in the core (tests/core/test_wine_*.cpp); here is what
// TRegistry makes of them.
#include "vcl/registry.h"

#include "core/wine_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Outside the anonymous namespace, so googletest finds it for QString arguments and prints failing
// values as quoted text.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

using vcl::ERegistryException;

// The accessor, spoken to in Qt's text as the rest of this file is.
class TRegistry {
public:
    // An alias for the wrapped accessor's RootKey, so tests assign the root through this wrapper
    // as they would on the real class.
    vcl::TRootKey &RootKey = m_registry.RootKey;
    bool KeyExists(const QString &key) { return m_registry.KeyExists(key.toStdString()); }
    bool OpenKey(const QString &key, bool canCreate) { return m_registry.OpenKey(key.toStdString(), canCreate); }
    QString ReadString(const QString &name) { return QString::fromStdString(m_registry.ReadString(name.toStdString())); }
    void CloseKey() { m_registry.CloseKey(); }
    // The folder goes through QFile's file-name encoding both ways, so a path round-trips as the
    // file system spells it. An empty result comes back as an empty QString.
    QString HostFolder(const QString &folder) const
    {
        return QFile::decodeName(QByteArray::fromStdString(m_registry.HostFolder(QFile::encodeName(folder).toStdString())));
    }

private:
    vcl::TRegistry m_registry;
};

#ifdef _WIN32

// On Windows the real registry is read. A key that is absent cannot be opened, ReadString with
// nothing open returns empty text, and an existing host folder comes back unchanged while a
// missing one gives empty text.
TEST(Registry, MissingKeyIsNotThereAndFoldersPassUnchanged)
{
    TRegistry registry;
    registry.RootKey = vcl::HKEY_LOCAL_MACHINE;
    EXPECT_FALSE(registry.KeyExists(QStringLiteral("SOFTWARE\\Vantorel\\No such key")));
    EXPECT_FALSE(registry.OpenKey(QStringLiteral("SOFTWARE\\Vantorel\\No such key"), false));
    EXPECT_EQ(registry.ReadString(QStringLiteral("Install_Path")), QString());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    EXPECT_EQ(registry.HostFolder(folder.path()), folder.path());
    EXPECT_EQ(registry.HostFolder(folder.path() + QStringLiteral("\\No such folder")), QString());
}

#else

// Spelled in upper case although system.reg writes "Software". Key names are matched regardless of
// case, as "the key in other case" shows.
const QString GameKey = QStringLiteral("SOFTWARE\\Infogrames\\Civ3PTW");

// Windows paths read best as raw UTF-16 literals: uR"(C:\Civ3)".
QString u16(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// What the window's lookup gets: whether the key exists, then the text of
// Install_Path or the message of the exception reading it raised.
struct Lookup {
    bool keyExists = false;
    QString text;
    QString error;
};

// Mirrors the window's sequence: KeyExists, then a read-only OpenKey, then ReadString inside a
// try. CloseKey runs only on the path that opened the key. Exceptions other than
// ERegistryException propagate to the test.
Lookup lookUpInstallPath()
{
    Lookup lookup;
    TRegistry registry;
    registry.RootKey = vcl::HKEY_LOCAL_MACHINE;
    lookup.keyExists = registry.KeyExists(GameKey);
    if (!lookup.keyExists)
        return lookup;
    if (!registry.OpenKey(GameKey, false)) {
        // This text is made here, not by the accessor, so it cannot be confused with any expected
        // ReadString message.
        lookup.error = QStringLiteral("OpenKey failed");
        return lookup;
    }
    try {
        lookup.text = registry.ReadString(QStringLiteral("Install_Path"));
    } catch (const ERegistryException &e) {
        lookup.error = QString::fromStdString(e.Message);
    }
    registry.CloseKey();
    return lookup;
}


// Creates missing parent folders first. ASSERT_TRUE in a void helper returns from the helper only,
// so the calling test goes on with the file unwritten.
void writeFile(const QString &path, const QByteArray &text)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path())) << path.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(text);
}

void makeFolder(const QString &path)
{
    ASSERT_TRUE(QDir().mkpath(path)) << path.toStdString();
}

// Resolves the dosdevices links and any case the file system keeps. It returns empty for a path
// that does not exist.
QString canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

using fake::Arch;

// The files of a prefix, as core/wine_fixture.h writes them for the core's
// tests.
QByteArray systemRegBytes(Arch arch, const QByteArray &keys)
{
    return QByteArray::fromStdString(fake::systemReg(arch, keys.toStdString()));
}

QByteArray gameKeyBytes(Arch arch, const QByteArray &values)
{
    return QByteArray::fromStdString(fake::gameKeyWith(arch, values.toStdString()));
}

// A prefix at `dir` whose game key holds Install_Path = `path` (escaped as in
// the file).
void makePrefix(const QString &dir, const QByteArray &path, Arch arch = Arch::Win32)
{
    // The path is pasted raw between the quotes, so callers double each backslash as system.reg
    // does. For example, R"(C:\\Civ3)" is read back as C:\Civ3.
    writeFile(dir + "/system.reg", systemRegBytes(arch, gameKeyBytes(arch, "\"Install_Path\"=\"" + path + "\"")));
}

// Each case runs with a home folder of its own and no WINEPREFIX, unless it
// sets one; both are put back afterwards.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(m_elsewhere.isValid());
        // Records whether each variable was set at all, not just its value. TearDown can then
        // unset a variable that was absent rather than leave it empty.
        m_hadHome = qEnvironmentVariableIsSet("HOME");
        m_oldHome = qgetenv("HOME");
        m_hadWinePrefix = qEnvironmentVariableIsSet("WINEPREFIX");
        m_oldWinePrefix = qgetenv("WINEPREFIX");
        // HOME now points at an empty temporary folder, so ~/.wine and every Steam tree are looked
        // up only where a case builds them.
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qunsetenv("WINEPREFIX");
    }

    void TearDown() override
    {
        if (m_hadHome)
            qputenv("HOME", m_oldHome);
        else
            qunsetenv("HOME");
        if (m_hadWinePrefix)
            qputenv("WINEPREFIX", m_oldWinePrefix);
        else
            qunsetenv("WINEPREFIX");
    }

    QString home() const { return m_home.path(); }
    QString elsewhere() const { return m_elsewhere.path(); } // outside the home folder, like a second disk

private:
    QTemporaryDir m_home;
    QTemporaryDir m_elsewhere;
    bool m_hadHome = false;
    QByteArray m_oldHome;
    bool m_hadWinePrefix = false;
    QByteArray m_oldWinePrefix;
};

// ---- Reading Install_Path ---------------------------------------------------

// What ReadString makes of each kind of answer the file gives; every form of
// the file's values is in tests/core/test_wine_regfile.cpp.
struct ValueCase {
    const char *what;
    const char *lines; // value lines of the game's key, as in system.reg
    const char16_t *text;
    const char *error = "";
};

// Inside these raw strings "\\" is the file's escape for one backslash. Absent values and empty
// strings give empty text with no error. dword and str(7) values raise "Invalid data type". An
// unterminated string or a bad hex byte raises "Failed to get data". str(2) text comes back with
// %ProgramFiles% unexpanded.
const ValueCase ValueCases[] = {
    {"a plain string", R"("Install_Path"="C:\\Program Files\\Infogrames\\Civ3")", uR"(C:\Program Files\Infogrames\Civ3)"},
    {"a path ending in a backslash keeps it", R"("Install_Path"="C:\\Civ3\\")", uR"(C:\Civ3\)"},
    {"an expandable string, not expanded", R"("Install_Path"=str(2):"%ProgramFiles%\\Civ3")", uR"(%ProgramFiles%\Civ3)"},
    {"an empty string", R"("Install_Path"="")", u""},
    {"no such value; the next key has one", R"("Version"="1.22")", u""},
    {"the name in other case", R"("INSTALL_PATH"="C:\\Civ3")", uR"(C:\Civ3)"},
    {"hex escapes of one to four digits", R"("Install_Path"="C:\\Caf\xe9\\Civ\x00e9a")", u"C:\\Caf\u00e9\\Civ\u00e9a"},
    {"UTF-8 as written", R"("Install_Path"="C:\\Café")", u"C:\\Caf\u00e9"},
    {"a number", R"("Install_Path"=dword:00000001)", u"", "Invalid data type for 'Install_Path'"},
    {"a list of strings", R"("Install_Path"=str(7):"C:\\Civ3\0")", u"", "Invalid data type for 'Install_Path'"},
    {"an unterminated string", R"("Install_Path"="C:\\Civ3)", u"", "Failed to get data for 'Install_Path'"},
    {"a bad hex byte", R"("Install_Path"=hex(2):43,0g)", u"", "Failed to get data for 'Install_Path'"},
};

TEST_F(RegistryTest, ReadsInstallPathOrSaysWhyNot)
{
    for (const ValueCase &c : ValueCases) {
        SCOPED_TRACE(c.what);
        // The file is rewritten for every case. gameKeyBytes always writes the game's key, so
        // keyExists is expected true even when the value is missing.
        writeFile(home() + "/.wine/system.reg", systemRegBytes(Arch::Win32, gameKeyBytes(Arch::Win32, c.lines)));
        const Lookup lookup = lookUpInstallPath();
        EXPECT_TRUE(lookup.keyExists);
        EXPECT_EQ(lookup.text, u16(c.text));
        EXPECT_EQ(lookup.error, QString::fromUtf8(c.error));
    }
}

// ---- Finding the game's key -------------------------------------------------

struct KeyCase {
    const char *what;
    Arch arch;
    const char *keys; // key sections of system.reg
    bool exists;
    const char16_t *text = u"";
};

// The key lines are ordinary C++ strings, so "\\\\" puts two backslashes in the file, which stand
// for one separator. A 64-bit prefix is searched only under Wow6432Node and a 32-bit one only
// without it. Names must match whole: Civ3 and Civ3PTW2 do not count. A key with only a subkey
// exists but holds no Install_Path. A header missing its bracket, or a value named like a header,
// is not a key.
const KeyCase KeyCases[] = {
    {"the key in a 32-bit prefix", Arch::Win32,
     "[Software\\\\Infogrames\\\\Civ3PTW] 1700000000\n\"Install_Path\"=\"C:\\\\Civ3\"\n", true, uR"(C:\Civ3)"},
    {"the key in a 64-bit prefix, in the 32-bit view", Arch::Win64,
     "[Software\\\\Wow6432Node\\\\Infogrames\\\\Civ3PTW] 1700000000\n\"Install_Path\"=\"C:\\\\Civ3\"\n", true, uR"(C:\Civ3)"},
    {"a 64-bit prefix: the 32-bit view, not the 64-bit one", Arch::Win64,
     "[Software\\\\Infogrames\\\\Civ3PTW] 1700000000\n\"Install_Path\"=\"C:\\\\Wrong\"\n"
     "[Software\\\\Wow6432Node\\\\Infogrames\\\\Civ3PTW] 1700000000\n\"Install_Path\"=\"C:\\\\Civ3\"\n", true, uR"(C:\Civ3)"},
    {"a 64-bit prefix with the key only in the 64-bit view", Arch::Win64,
     "[Software\\\\Infogrames\\\\Civ3PTW] 1700000000\n\"Install_Path\"=\"C:\\\\Civ3\"\n", false},
    {"a 32-bit prefix has no 32-bit view of its own", Arch::Win32,
     "[Software\\\\Wow6432Node\\\\Infogrames\\\\Civ3PTW] 1700000000\n\"Install_Path\"=\"C:\\\\Civ3\"\n", false},
    {"the key in other case", Arch::Win32,
     "[SOFTWARE\\\\infogrames\\\\CIV3ptw] 1700000000\n\"Install_Path\"=\"C:\\\\Civ3\"\n", true, uR"(C:\Civ3)"},
    {"an escaped key name", Arch::Win32,
     "[Software\\\\Info\\x67rames\\\\Civ3PTW] 1700000000\n\"Install_Path\"=\"C:\\\\Civ3\"\n", true, uR"(C:\Civ3)"},
    {"keys whose names only start alike", Arch::Win32,
     "[Software\\\\Infogrames\\\\Civ3] 1700000000\n\"Install_Path\"=\"C:\\\\Civ3\"\n"
     "[Software\\\\Infogrames\\\\Civ3PTW2] 1700000000\n\"Install_Path\"=\"C:\\\\Civ3\"\n", false},
    {"a key with no values of its own, only a subkey", Arch::Win32,
     "[Software\\\\Infogrames\\\\Civ3PTW\\\\Settings] 1700000000\n\"Install_Path\"=\"C:\\\\Civ3\"\n", true, u""},
    {"a value whose name looks like the key", Arch::Win32,
     "[Software\\\\Infogrames] 1700000000\n\"[Software\\\\Infogrames\\\\Civ3PTW]\"=\"C:\\\\Civ3\"\n", false},
    {"a header indented by hand", Arch::Win32,
     "  [Software\\\\Infogrames\\\\Civ3PTW] 1700000000\n  \"Install_Path\"=\"C:\\\\Civ3\"\n", true, uR"(C:\Civ3)"},
    {"a header without its closing bracket", Arch::Win32,
     "[Software\\\\Infogrames\\\\Civ3PTW 1700000000\n\"Install_Path\"=\"C:\\\\Civ3\"\n", false},
};

TEST_F(RegistryTest, FindsTheGameKeyWhereA32BitProgramSeesIt)
{
    for (const KeyCase &c : KeyCases) {
        SCOPED_TRACE(c.what);
        writeFile(home() + "/.wine/system.reg", systemRegBytes(c.arch, c.keys));
        const Lookup lookup = lookUpInstallPath();
        EXPECT_EQ(lookup.keyExists, c.exists);
        EXPECT_EQ(lookup.text, u16(c.text));
        // None of these cases has a bad value, so no error is expected.
        EXPECT_EQ(lookup.error, QString());
    }
}

TEST_F(RegistryTest, AFileThatIsNotAWineRegistryHoldsNoKeys)
{
    QByteArray text = systemRegBytes(Arch::Win32, gameKeyBytes(Arch::Win32, R"("Install_Path"="C:\\Civ3")"));
    // If the text had no newline, indexOf would give -1 and the remove would take nothing.
    text.remove(0, text.indexOf('\n') + 1); // without "WINE REGISTRY Version 2"
    writeFile(home() + "/.wine/system.reg", text);
    // The prefix is still there, but without its first line the whole file is refused, so not even
    // the key is found.
    EXPECT_FALSE(lookUpInstallPath().keyExists);
}

// ---- Where the prefixes are -------------------------------------------------

TEST_F(RegistryTest, NoPrefixAnywhereMeansNoKey)
{
    // Nothing was written under the temporary HOME and WINEPREFIX is unset, so no registry file
    // exists. Each call answers false or empty text without throwing.
    TRegistry registry;
    registry.RootKey = vcl::HKEY_LOCAL_MACHINE;
    EXPECT_FALSE(registry.KeyExists(GameKey));
    EXPECT_FALSE(registry.OpenKey(GameKey, false));
    EXPECT_EQ(registry.ReadString(QStringLiteral("Install_Path")), QString());
}

// All three prefixes hold the key, so the value shows which one was searched first: WINEPREFIX,
// then ~/.wine, and the Proton prefix only after those.
TEST_F(RegistryTest, WinePrefixComesFirst)
{
    makePrefix(elsewhere() + "/custom", R"(C:\\From WINEPREFIX)");
    makePrefix(home() + "/.wine", R"(C:\\From .wine)");
    makePrefix(home() + "/.local/share/Steam/steamapps/compatdata/3910/pfx", R"(C:\\From Proton)", Arch::Win64);
    qputenv("WINEPREFIX", QFile::encodeName(elsewhere() + "/custom"));
    EXPECT_EQ(lookUpInstallPath().text, u16(uR"(C:\From WINEPREFIX)"));

    qunsetenv("WINEPREFIX");
    // With WINEPREFIX unset the search begins at ~/.wine, even though the Proton prefix also has
    // the key.
    EXPECT_EQ(lookUpInstallPath().text, u16(uR"(C:\From .wine)"));
}

TEST_F(RegistryTest, TheFirstPrefixHoldingTheKeyWins)
{
    // WINEPREFIX has a registry without the game, ~/.wine none that can be
    // read, and the game runs under Proton.
    writeFile(elsewhere() + "/custom/system.reg", systemRegBytes(Arch::Win64, ""));
    qputenv("WINEPREFIX", QFile::encodeName(elsewhere() + "/custom"));
    // A folder named system.reg cannot be read as a file, so this prefix is passed over rather
    // than ending the search.
    makeFolder(home() + "/.wine/system.reg");
    makePrefix(home() + "/.local/share/Steam/steamapps/compatdata/3910/pfx", R"(C:\\From Proton)", Arch::Win64);
    EXPECT_EQ(lookUpInstallPath().text, u16(uR"(C:\From Proton)"));
}

TEST_F(RegistryTest, FindsProtonPrefixInEveryKindOfSteamInstall)
{
    const char *const roots[] = {
        "/.local/share/Steam",
        "/.steam/steam",
        "/.steam/root",
        "/.var/app/com.valvesoftware.Steam/.local/share/Steam",
        "/.var/app/com.valvesoftware.Steam/data/Steam",
        "/snap/steam/common/.local/share/Steam",
    };
    // Each root is tried alone. Removing its tree afterwards keeps the next root's prefix the only
    // one that holds the key.
    for (const char *root : roots) {
        SCOPED_TRACE(root);
        const QString prefix = home() + root + "/steamapps/compatdata/3910/pfx";
        makePrefix(prefix, R"(C:\\Civ3)", Arch::Win64);
        EXPECT_EQ(lookUpInstallPath().text, u16(uR"(C:\Civ3)"));
        ASSERT_TRUE(QDir(home() + root).removeRecursively());
    }
}

TEST_F(RegistryTest, FindsProtonPrefixInALibraryListedBySteam)
{
    struct Listing {
        const char *what;
        const char *vdf; // $LIBRARY stands for the second library, $STEAM for Steam's own
    };
    const Listing listings[] = {
        {"today's libraryfolders.vdf",
         "\"libraryfolders\"\n{\n"
         "\t\"0\"\n\t{\n\t\t\"path\"\t\t\"$STEAM\"\n\t\t\"label\"\t\t\"\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"228980\"\t\t\"1\"\n\t\t}\n\t}\n"
         "\t\"1\"\n\t{\n\t\t\"path\"\t\t\"$LIBRARY\"\n\t\t\"label\"\t\t\"Games\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"3910\"\t\t\"658751488\"\n\t\t}\n\t}\n"
         "}\n"},
        {"the flat list of older Steam",
         "\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\t\"1700000000\"\n\t\"ContentStatsID\"\t\t\"-1\"\n\t\"1\"\t\t\"$LIBRARY\"\n}\n"},
    };
    // The library lies outside HOME, so its prefix is reachable only through the listing in
    // Steam's own folder. The ~/.wine prefix without the game makes the search go past it first.
    const QString steam = home() + "/.local/share/Steam";
    const QString library = elsewhere() + "/SteamLibrary";
    writeFile(home() + "/.wine/system.reg", systemRegBytes(Arch::Win32, "")); // a Wine prefix without the game
    makePrefix(library + "/steamapps/compatdata/3910/pfx", R"(C:\\Civ3 under Proton)", Arch::Win64);
    for (const Listing &listing : listings) {
        SCOPED_TRACE(listing.what);
        // The listing is rewritten for each format, with the placeholders replaced by the real
        // Steam and library paths.
        writeFile(steam + "/steamapps/libraryfolders.vdf", QString::fromUtf8(listing.vdf).replace("$LIBRARY", library).replace("$STEAM", steam).toUtf8());
        EXPECT_EQ(lookUpInstallPath().text, u16(uR"(C:\Civ3 under Proton)"));
    }
}

// ---- The accessor -----------------------------------------------------------

TEST_F(RegistryTest, RootKeyChoosesTheRegistryFile)
{
    const QByteArray key = "[Software\\\\Vantorel] 1700000000\n\"Where\"=\"%1\"\n";
    writeFile(home() + "/.wine/system.reg", systemRegBytes(Arch::Win32, QByteArray(key).replace("%1", "machine")));
    QByteArray user = systemRegBytes(Arch::Win32, QByteArray(key).replace("%1", "user"));
    // Swaps the file's Machine root for a user one, so the helper's output can serve as user.reg.
    user.replace("\\\\Machine", "\\\\User\\\\S-1-5-21-0-0-0-1000");
    writeFile(home() + "/.wine/user.reg", user);

    TRegistry registry;
    // A new accessor starts at HKEY_CURRENT_USER, which reads user.reg, so the first read gives
    // "user".
    EXPECT_EQ(registry.RootKey, vcl::HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKey(QStringLiteral("Software\\Vantorel"), false));
    EXPECT_EQ(registry.ReadString(QStringLiteral("Where")), QStringLiteral("user"));
    registry.RootKey = vcl::HKEY_LOCAL_MACHINE;
    // A leading backslash on the key name is accepted.
    ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\Software\\Vantorel"), false));
    EXPECT_EQ(registry.ReadString(QStringLiteral("Where")), QStringLiteral("machine"));
}

TEST_F(RegistryTest, AFailedOpenKeepsTheKeyAndCloseKeyEndsIt)
{
    makePrefix(home() + "/.wine", R"(C:\\Civ3)");
    TRegistry registry;
    registry.RootKey = vcl::HKEY_LOCAL_MACHINE;
    EXPECT_EQ(registry.ReadString(QStringLiteral("Install_Path")), QString()); // no key open yet
    ASSERT_TRUE(registry.OpenKey(GameKey, false));
    // canCreate is true, yet the key is not created and the call fails. The following checks show
    // the previously opened key is still current.
    EXPECT_FALSE(registry.OpenKey(QStringLiteral("SOFTWARE\\Infogrames\\Civ4"), true)); // never created
    EXPECT_FALSE(registry.KeyExists(QStringLiteral("SOFTWARE\\Infogrames\\Civ4")));
    EXPECT_EQ(registry.ReadString(QStringLiteral("Install_Path")), u16(uR"(C:\Civ3)"));
    registry.CloseKey();
    EXPECT_EQ(registry.ReadString(QStringLiteral("Install_Path")), QString());
    // A second CloseKey with nothing open must not fail.
    registry.CloseKey();
}

// ---- The dialog's folder: HostFolder -----------------------------------------

// A prefix with the game's key whose C: has the game's folders in other case
// than the registry names them, as when a game is copied in by hand, and
// whose D: is a folder elsewhere.
class DialogFolderTest : public RegistryTest {
protected:
    // The registry's install path ends in a backslash and names folders whose case differs from
    // the ones on disk. C: and D: are symbolic links under dosdevices, the second to a folder
    // outside the prefix. m_registry keeps the game's key open so HostFolder has a prefix to map
    // into.
    void SetUp() override
    {
        RegistryTest::SetUp();
        m_prefix = home() + "/.wine";
        makePrefix(m_prefix, R"(C:\\Program Files\\Infogrames\\Civ3\\)");
        makeFolder(m_prefix + "/drive_c/program files/infogrames/CIV3/saves");
        writeFile(m_prefix + "/drive_c/program files/infogrames/CIV3/saves/game.SAV", "C");
        makeFolder(m_prefix + "/dosdevices");
        // QFile::link takes the existing target first and the link's name second.
        ASSERT_TRUE(QFile::link(m_prefix + "/drive_c", m_prefix + "/dosdevices/c:"));
        makeFolder(elsewhere() + "/cdrom/Saves");
        ASSERT_TRUE(QFile::link(elsewhere() + "/cdrom", m_prefix + "/dosdevices/d:"));
        m_registry.RootKey = vcl::HKEY_LOCAL_MACHINE;
        ASSERT_TRUE(m_registry.OpenKey(GameKey, false));
        m_installPath = m_registry.ReadString(QStringLiteral("Install_Path"));
    }

    QString m_prefix;
    TRegistry m_registry;
    QString m_installPath;
};

TEST_F(DialogFolderTest, TheWindowsFolderFromTheRegistryFindsTheSaves)
{
    // The window joins the texts as they are: "...\Civ3\" + "\Saves".
    EXPECT_EQ(m_installPath, u16(uR"(C:\Program Files\Infogrames\Civ3\)"));
    // The join gives a doubled backslash before Saves. The expected folder shows the mapping
    // tolerates it and matches each name regardless of case.
    EXPECT_EQ(m_registry.HostFolder(m_installPath + u16(uR"(\Saves)")),
              canonical(m_prefix + "/drive_c/program files/infogrames/CIV3/saves"));
    // A path with no drive letter is expected to land on C:.
    EXPECT_EQ(m_registry.HostFolder(u16(uR"(\Program Files\Infogrames\Civ3\Saves)")),
              canonical(m_prefix + "/drive_c/program files/infogrames/CIV3/saves"));
    EXPECT_EQ(m_registry.HostFolder(u16(uR"(D:\Saves)")), canonical(elsewhere() + "/cdrom/Saves"));
    // The path maps onto the prefix, but no Scenarios folder exists there, so the result is empty.
    EXPECT_EQ(m_registry.HostFolder(u16(uR"(C:\Program Files\Infogrames\Civ3\Scenarios)")), QString());
}

TEST_F(DialogFolderTest, NoKeyOpenedMeansNoPrefixToMapInto)
{
    TRegistry registry;
    // A fresh accessor has opened no key, so it has no prefix, and even a Windows path gives empty
    // text. A failed OpenKey leaves it the same.
    EXPECT_EQ(registry.HostFolder(u16(uR"(C:\Program Files\Infogrames\Civ3\Saves)")), QString());
    registry.RootKey = vcl::HKEY_LOCAL_MACHINE;
    EXPECT_FALSE(registry.OpenKey(QStringLiteral("SOFTWARE\\Infogrames\\Civ4"), false));
    EXPECT_EQ(registry.HostFolder(u16(uR"(C:\Program Files\Infogrames\Civ3\Saves)")), QString());
}

TEST_F(DialogFolderTest, HostFoldersAreTakenAsTheyAre)
{
    const QString folder = elsewhere() + "/cdrom/Saves";
    // An existing host folder comes back as given. A missing folder, or an empty argument, gives
    // empty text.
    EXPECT_EQ(m_registry.HostFolder(folder), folder);
    EXPECT_EQ(m_registry.HostFolder(elsewhere() + "/no such folder"), QString());
    EXPECT_EQ(m_registry.HostFolder(QString()), QString());
}

TEST_F(DialogFolderTest, MapsIntoThePrefixTheKeyWasFoundIn)
{
    // A WINEPREFIX without the game but with the same folders: the key, and
    // so the folder, is ~/.wine's.
    const QString other = elsewhere() + "/other";
    writeFile(other + "/system.reg", systemRegBytes(Arch::Win32, ""));
    makeFolder(other + "/drive_c/Program Files/Infogrames/Civ3/Saves");
    makeFolder(other + "/dosdevices");
    ASSERT_TRUE(QFile::link(other + "/drive_c", other + "/dosdevices/c:"));
    // Set after SetUp has already opened its key. This new accessor searches WINEPREFIX first,
    // finds no key there, and goes on to ~/.wine.
    qputenv("WINEPREFIX", QFile::encodeName(other));
    TRegistry registry;
    registry.RootKey = vcl::HKEY_LOCAL_MACHINE;
    ASSERT_TRUE(registry.OpenKey(GameKey, false));
    // The result is ~/.wine's lower-case folder, not the exact-case one under the other prefix.
    // The folder follows the prefix the key came from.
    EXPECT_EQ(registry.HostFolder(u16(uR"(C:\Program Files\Infogrames\Civ3\Saves)")),
              canonical(m_prefix + "/drive_c/program files/infogrames/CIV3/saves"));
}

#endif

} // namespace
