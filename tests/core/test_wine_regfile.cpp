// The reader of Wine's registry files: every form in which wineserver writes
// a value, how keys are found in a file, and the 32-bit view's key names.
#include "core/wine/regfile.h"

#include "wine_fixture.h"

#include <gtest/gtest.h>

namespace {

using fake::Arch;
using wine::RegistryFile;
using Kind = RegistryFile::Value::Kind;

// Each test writes a fresh system.reg in the temporary home's .wine folder. The cases of one loop
// therefore overwrite the same file and never see each other's keys.
class RegFile : public fake::TempHome {
protected:
    // The file, holding `keys` among others, as a prefix would keep it.
    RegistryFile write(Arch arch, const std::string &keys)
    {
        // The file sits where a prefix at ~/.wine keeps it. fake::systemReg wraps the given key
        // sections in a file for the chosen architecture.
        const fake::fs::path path = home() / ".wine" / "system.reg";
        fake::writeFile(path, fake::systemReg(arch, keys));
        return RegistryFile(path);
    }

    // The value of the game's key, written with these value lines.
    RegistryFile::Value installPath(const std::string &values)
    {
        // Only the game's key is written, in a 32-bit prefix, holding exactly the given value
        // lines.
        const RegistryFile file = write(Arch::Win32, fake::gameKeyWith(Arch::Win32, values));
        const auto section = file.findKey("SOFTWARE\\Infogrames\\Civ3PTW");
        // If the key is missing, the test fails here and an empty Value is returned, so the
        // caller's checks of kind and text still run on a defined value.
        EXPECT_TRUE(section.has_value());
        return section ? file.readValue(*section, "Install_Path") : RegistryFile::Value{};
    }
};

// ---- Values -------------------------------------------------------------------

struct ValueCase {
    const char *what;
    const char *lines; // value lines of the game's key, as in system.reg
    // Text is for string data, NotText for a value of another type, Missing when no value has the
    // name, and Unreadable when the line cannot be parsed.
    Kind kind;
    // Empty by default, and every case other than Text keeps it empty.
    const char *text = ""; // UTF-8
};

// The name is matched without case, and the last of two equal names wins. \x takes one to four hex
// digits, and octal stops at a non-octal digit. A NUL ends the text, and an odd trailing UTF-16
// byte is dropped. A hex() type takes one to eight digits, and blanks around '=' are allowed.
const ValueCase ValueCases[] = {
    {"a plain string", R"("Install_Path"="C:\\Program Files\\Infogrames\\Civ3")", Kind::Text, R"(C:\Program Files\Infogrames\Civ3)"},
    {"a path ending in a backslash keeps it", R"("Install_Path"="C:\\Civ3\\")", Kind::Text, R"(C:\Civ3\)"},
    {"an expandable string, not expanded", R"("Install_Path"=str(2):"%ProgramFiles%\\Civ3")", Kind::Text, R"(%ProgramFiles%\Civ3)"},
    {"the long form of a plain string", R"("Install_Path"=str:"C:\\Civ3")", Kind::Text, R"(C:\Civ3)"},
    {"an empty string", R"("Install_Path"="")", Kind::Text, ""},
    {"a string value without data", R"("Install_Path"=hex(1):)", Kind::Text, ""},
    {"no such value; the next key has one", R"("Version"="1.22")", Kind::Missing},
    {"the default value is another value", R"(@="C:\\Civ3")", Kind::Missing},
    {"the name in other case", R"("INSTALL_PATH"="C:\\Civ3")", Kind::Text, R"(C:\Civ3)"},
    {"an escaped name", R"("Install\x5fPath"="C:\\Civ3")", Kind::Text, R"(C:\Civ3)"},
    {"of two values with one name, the last", "\"Install_Path\"=\"C:\\\\Old\"\n\"install_path\"=\"C:\\\\New\"", Kind::Text, R"(C:\New)"},
    {"quotes", R"("Install_Path"="C:\\\"Civ\"")", Kind::Text, R"(C:\"Civ")"},
    {"hex escapes of one to four digits", R"("Install_Path"="C:\\Caf\xe9\\Civ\x00e9a")", Kind::Text, "C:\\Caf\u00e9\\Civ\u00e9a"},
    {"a hex escape beyond Latin-1", R"("Install_Path"="C:\\\x20ac")", Kind::Text, "C:\\\u20ac"},
    {"a surrogate pair in two escapes", R"("Install_Path"="\xd83c\xdfae")", Kind::Text, "\U0001F3AE"},
    {"octal escapes", R"("Install_Path"="C:\\Civ\63\\\101")", Kind::Text, R"(C:\Civ3\A)"},
    {"control escapes", R"("Install_Path"="a\tb\nc\ad\ee")", Kind::Text, "a\tb\nc\ad\x1b" "e"},
    {"upper-case hex digits", R"("Install_Path"="Caf\xE9\x00C9")", Kind::Text, "Caf\u00e9\u00c9"},
    {"\\x without a hex digit is the letter", R"("Install_Path"="a\xyz")", Kind::Text, "axyz"},
    {"8 is no octal digit", R"("Install_Path"="\18")", Kind::Text, "\x01" "8"},
    {"the text ends at a NUL", R"("Install_Path"="C:\\Civ3\0junk")", Kind::Text, R"(C:\Civ3)"},
    {"an unknown escape is the character", R"("Install_Path"="C:\\\[Civ\]")", Kind::Text, R"(C:\[Civ])"},
    {"UTF-8 as written", R"("Install_Path"="C:\\Café")", Kind::Text, "C:\\Caf\u00e9"},
    {"bad UTF-8 stands as U+FFFD", "\"Install_Path\"=\"C:\\\\Caf\xe9\"", Kind::Text, "C:\\Caf\uFFFD"},
    {"a string in UTF-16 over two lines", "\"Install_Path\"=hex(2):43,00,3a,00,5c,00,\\\n  43,00,69,00,76,00,00,00", Kind::Text, R"(C:\Civ)"},
    {"a string in UTF-16 without its NUL", R"("Install_Path"=hex(1):43,00,3a,00)", Kind::Text, "C:"},
    {"upper-case hex bytes", R"("Install_Path"=hex(1):43,00,3A,00)", Kind::Text, "C:"},
    {"an odd last byte is no character", R"("Install_Path"=hex(1):43,00,3a)", Kind::Text, "C"},
    {"a type of eight hex digits", R"("Install_Path"=hex(00000002):43,00)", Kind::Text, "C"},
    {"continued lines indented by tabs", "\"Install_Path\"=hex(2):43,00,\\\n\t\t3a,00", Kind::Text, "C:"},
    {"a number", R"("Install_Path"=dword:00000001)", Kind::NotText},
    {"binary data", R"("Install_Path"=hex:43,00)", Kind::NotText},
    {"a list of strings", R"("Install_Path"=str(7):"C:\\Civ3\0")", Kind::NotText},
    {"a 64-bit number", R"("Install_Path"=hex(b):01,00,00,00,00,00,00,00)", Kind::NotText},
    {"an unterminated string", R"("Install_Path"="C:\\Civ3)", Kind::Unreadable},
    {"an escaped closing quote", R"("Install_Path"="C:\\Civ3\")", Kind::Unreadable},
    {"a lone backslash ends the line", R"("Install_Path"="C:\)", Kind::Unreadable},
    {"a bad hex byte", R"("Install_Path"=hex(2):43,0g)", Kind::Unreadable},
    {"a type that is no hex number", R"("Install_Path"=hex(zz):43,00)", Kind::Unreadable},
    {"a type of no digits", R"("Install_Path"=hex():43,00)", Kind::Unreadable},
    {"a type of nine hex digits", R"("Install_Path"=hex(000000001):43,00)", Kind::Unreadable},
    {"a type without its colon", R"("Install_Path"=hex(1)43,00)", Kind::Unreadable},
    {"an expandable string without its opening quote", R"("Install_Path"=str(2):C:\Civ3")", Kind::Unreadable},
    {"a hex byte of three digits", R"("Install_Path"=hex(1):430,00)", Kind::Unreadable},
    {"a type without its bracket", R"("Install_Path"=str(2"C:\\Civ3")", Kind::Unreadable},
    {"hex continued into a key header", "\"Install_Path\"=hex(2):43,00,\\\n[Software\\\\Other] 1700000000", Kind::Unreadable},
    {"no '='", R"("Install_Path" "C:\\Civ3")", Kind::Unreadable},
    {"another sign in place of '='", R"("Install_Path":"C:\\Civ3")", Kind::Unreadable},
    {"blanks around '=', as written by hand", "\"Install_Path\" \t= \"C:\\\\Civ3\"", Kind::Text, R"(C:\Civ3)"},
    {"data in no known form", R"("Install_Path"=C:\\Civ3)", Kind::Unreadable},
};

// Each case writes its own file through installPath. SCOPED_TRACE adds the case's description to
// any failure inside the loop body.
TEST_F(RegFile, ReadsAValueInEveryFormWineWrites)
{
    for (const ValueCase &c : ValueCases) {
        SCOPED_TRACE(c.what);
        const RegistryFile::Value value = installPath(c.lines);
        EXPECT_EQ(value.kind, c.kind);
        // The text is checked for every kind, so a value that is not Text must come back with
        // empty text.
        EXPECT_EQ(value.text, c.text);
    }
}

// ---- Keys ---------------------------------------------------------------------

struct KeyCase {
    const char *what;
    const char *keys; // key sections of system.reg
    bool found;
    // This is false for a key that exists only as the parent of another key.
    bool hasValues = true;
};

// Headers count only at the start of a line, allowing leading blanks, and must close with ']'. A
// name that merely starts like the wanted one, such as Civ3 or Civ3PTW2, is a different key. A key
// met only through its subkey's header is found but holds no values.
const KeyCase KeyCases[] = {
    {"the key", "[Software\\\\Infogrames\\\\Civ3PTW] 1\n\"Install_Path\"=\"C:\\\\Civ3\"\n", true},
    {"the key in other case", "[SOFTWARE\\\\infogrames\\\\CIV3ptw] 1\n\"Install_Path\"=\"C:\\\\Civ3\"\n", true},
    {"an escaped key name", "[Software\\\\Info\\x67rames\\\\Civ3PTW] 1\n\"Install_Path\"=\"C:\\\\Civ3\"\n", true},
    {"keys whose names only start alike",
     "[Software\\\\Infogrames\\\\Civ3] 1\n\"Install_Path\"=\"C:\\\\Civ3\"\n"
     "[Software\\\\Infogrames\\\\Civ3PTW2] 1\n\"Install_Path\"=\"C:\\\\Civ3\"\n", false},
    {"a key with no values of its own, only a subkey",
     "[Software\\\\Infogrames\\\\Civ3PTW\\\\Settings] 1\n\"Install_Path\"=\"C:\\\\Civ3\"\n", true, false},
    {"a value whose name looks like the key",
     "[Software\\\\Infogrames] 1\n\"[Software\\\\Infogrames\\\\Civ3PTW]\"=\"C:\\\\Civ3\"\n", false},
    {"a header indented by hand", "  [Software\\\\Infogrames\\\\Civ3PTW] 1\n  \"Install_Path\"=\"C:\\\\Civ3\"\n", true},
    {"a header without its closing bracket", "[Software\\\\Infogrames\\\\Civ3PTW 1\n\"Install_Path\"=\"C:\\\\Civ3\"\n", false},
    {"a '[' inside a line is no header", "\"x\"=\"a [Software\\\\Infogrames\\\\Civ3PTW] b\"\n", false},
    {"the key, then a subkey of it",
     "[Software\\\\Infogrames\\\\Civ3PTW] 1\n\"Install_Path\"=\"C:\\\\Civ3\"\n"
     "[Software\\\\Infogrames\\\\Civ3PTW\\\\Settings] 1\n\"Other\"=\"x\"\n", true},
    {"a subkey, then the key",
     "[Software\\\\Infogrames\\\\Civ3PTW\\\\Settings] 1\n\"Other\"=\"x\"\n"
     "[Software\\\\Infogrames\\\\Civ3PTW] 1\n\"Install_Path\"=\"C:\\\\Civ3\"\n", true},
};

TEST_F(RegFile, FindsKeysByTheirHeaderLines)
{
    for (const KeyCase &c : KeyCases) {
        SCOPED_TRACE(c.what);
        const RegistryFile file = write(Arch::Win32, c.keys);
        // Both spellings must name the same key: case, a leading backslash, a doubled one and a
        // trailing one are all ignored.
        for (const char *name : {"SOFTWARE\\Infogrames\\Civ3PTW", "\\Software\\\\Infogrames\\Civ3PTW\\"}) {
            const auto section = file.findKey(name);
            // ASSERT ends the whole test at the first wrong answer, because later checks would use
            // a missing section.
            ASSERT_EQ(section.has_value(), c.found) << name;
            if (!section)
                continue;
            // NoValues is the section findKey returns for a key that exists but has no value lines
            // of its own.
            EXPECT_EQ(*section != RegistryFile::NoValues, c.hasValues);
            const RegistryFile::Value value = file.readValue(*section, "Install_Path");
            EXPECT_EQ(value.kind, c.hasValues ? Kind::Text : Kind::Missing);
        }
    }
}

// A file that ends inside a continued hex value, as a copy cut short or a
// disk that filled up leaves it, with or without the last line end.
TEST(RegFileText, AValueCutOffInsideAContinuedLineIsUnreadable)
{
    // The text stops right after the continuation backslash. The loop then ends it with nothing, a
    // LF or a CRLF.
    const std::string head = "WINE REGISTRY Version 2\n\n[Software\\\\Infogrames\\\\Civ3PTW] 1\n"
                             "\"Install_Path\"=hex(2):43,00,3a,00,\\";
    for (const char *end : {"", "\n", "\r\n"}) {
        SCOPED_TRACE(testing::PrintToString(end));
        // fromText parses text held in memory, with no file behind it.
        const RegistryFile file = RegistryFile::fromText(head + end);
        const auto section = file.findKey("Software\\Infogrames\\Civ3PTW");
        // The key itself is still found; only the value that was cut off is Unreadable.
        ASSERT_TRUE(section);
        const RegistryFile::Value value = file.readValue(*section, "Install_Path");
        EXPECT_EQ(value.kind, Kind::Unreadable);
        // Although two UTF-16 characters were complete before the cut, none of them is returned.
        EXPECT_EQ(value.text, "");
    }
}

// A name beyond ASCII, written as UTF-8 or escaped, in any case.
TEST(RegFileText, FindsAKeyNamedBeyondAscii)
{
    // The three headers are É and é written in UTF-8, the same two written as \x escapes, and an
    // all-capital spelling. The lookup always uses lower-case é, so É must fold to it.
    for (const char *header : {"[Software\\\\Jeux \u00c9t\u00e9\\\\Civ3] 1", "[Software\\\\Jeux \\x00c9t\\x00e9\\\\Civ3] 1",
                               "[SOFTWARE\\\\JEUX \u00c9T\u00c9\\\\CIV3] 1"}) {
        SCOPED_TRACE(header);
        const RegistryFile file = RegistryFile::fromText(std::string("WINE REGISTRY Version 2\n\n") + header
                                                         + "\n\"Install_Path\"=\"C:\\\\Jeux\"\n");
        const auto section = file.findKey("Software\\Jeux \u00e9t\u00e9\\Civ3");
        ASSERT_TRUE(section);
        EXPECT_EQ(file.readValue(*section, "Install_Path").text, R"(C:\Jeux)");
    }
}

// A second lookup of the same key in other case must return the same section. A miss asked twice
// must stay a miss.
TEST_F(RegFile, RemembersAnAnswerPerKeyInAnyCase)
{
    const RegistryFile file = write(Arch::Win32, fake::gameKeyWith(Arch::Win32, R"("Install_Path"="C:\\Civ3")"));
    const auto first = file.findKey("Software\\Infogrames\\Civ3PTW");
    ASSERT_TRUE(first);
    EXPECT_EQ(file.findKey("SOFTWARE\\INFOGRAMES\\civ3ptw"), first);
    EXPECT_FALSE(file.findKey("Software\\Infogrames\\Conquests"));
    EXPECT_FALSE(file.findKey("Software\\Infogrames\\Conquests"));
}

// win64() is decided by the #arch line that fake::systemReg writes into the file's header for each
// Arch.
TEST_F(RegFile, KnowsA64BitPrefix)
{
    EXPECT_TRUE(write(Arch::Win64, "").win64());
    EXPECT_FALSE(write(Arch::Win32, "").win64());
    // Only the lines before the first key say what the prefix is.
    EXPECT_FALSE(RegistryFile::fromText("WINE REGISTRY Version 2\n\n[Software] 1\n#arch=win64\n").win64());
}

// The default value has the empty name, and the root is a key of every
// registry file.
TEST_F(RegFile, ReadsTheDefaultValueAndKnowsTheRoot)
{
    // The default value is written as @ before Install_Path. Reading the empty name must return
    // @'s data, not the other value's.
    const RegistryFile file = write(Arch::Win32, fake::gameKeyWith(Arch::Win32, "@=\"C:\\\\Civ3\"\n\"Install_Path\"=\"C:\\\\Other\""));
    const auto section = file.findKey("Software\\Infogrames\\Civ3PTW");
    ASSERT_TRUE(section);
    const RegistryFile::Value value = file.readValue(*section, "");
    EXPECT_EQ(value.kind, Kind::Text);
    EXPECT_EQ(value.text, R"(C:\Civ3)");

    // The empty name and a lone backslash both name the root. The root exists in any readable
    // file, but here it holds no values.
    EXPECT_EQ(file.findKey(""), RegistryFile::NoValues);
    EXPECT_EQ(file.findKey("\\"), RegistryFile::NoValues);
    // Text without the registry header is no registry, so even the root is absent.
    EXPECT_EQ(RegistryFile::fromText("not a registry").findKey(""), std::nullopt);
}

#ifndef _WIN32  // where a file grown by resizing is sparse
// A file far larger than any registry is not read into memory at all. The
// test file is sparse: a real header, then a hole.
TEST_F(RegFile, AFileBeyondTheCapIsNotRead)
{
    // The file starts with a real key. Growing it to 1024³+1 bytes adds a hole, so the file takes
    // little disk, yet the reader must refuse it on its size alone.
    const fake::fs::path path = home() / "huge.reg";
    fake::writeFile(path, "WINE REGISTRY Version 2\n\n[Software\\\\Infogrames\\\\Civ3PTW] 1\n\"Install_Path\"=\"C:\\\\Civ3\"\n");
    std::error_code error;
    fake::fs::resize_file(path, 1024ull * 1024 * 1024 + 1, error);
    ASSERT_FALSE(error) << error.message();
    const RegistryFile file(path);
    // The valid start does not help: both readable() and findKey fail.
    EXPECT_FALSE(file.readable());
    EXPECT_FALSE(file.findKey("Software\\Infogrames\\Civ3PTW"));
}
#endif

TEST_F(RegFile, AFileThatIsNotAWineRegistryHoldsNoKeys)
{
    std::string text = fake::systemReg(Arch::Win32, fake::gameKeyWith(Arch::Win32, R"("Install_Path"="C:\\Civ3")"));
    // Erasing through the first '\n' removes exactly the header line.
    text.erase(0, text.find('\n') + 1); // without "WINE REGISTRY Version 2"
    const fake::fs::path path = home() / "system.reg";
    fake::writeFile(path, text);
    const RegistryFile file(path);
    EXPECT_FALSE(file.readable());
    EXPECT_FALSE(file.findKey("Software\\Infogrames\\Civ3PTW"));

    // A folder named like a .reg file, and a path that does not exist, also give an unreadable
    // file rather than an error.
    fake::makeFolder(home() / "folder.reg");
    EXPECT_FALSE(RegistryFile(home() / "folder.reg").readable());
    EXPECT_FALSE(RegistryFile(home() / "missing.reg").readable());
}

// A key under Software gets Wow6432Node after that first part, which is always written "Software".
// Later parts keep their case, and stray backslashes are dropped. A key already below Wow6432Node
// in any case, Software alone, and keys outside Software come back unchanged apart from that.
TEST(Wow64Key, NamesTheKeyOfThe32BitView)
{
    const struct {
        const char *key;
        const char *view;
    } cases[] = {
        {"SOFTWARE\\Infogrames\\Civ3PTW", "Software\\Wow6432Node\\Infogrames\\Civ3PTW"},
        {"\\software\\\\Infogrames\\", "Software\\Wow6432Node\\Infogrames"},
        {"Software\\wow6432node\\Infogrames", "Software\\wow6432node\\Infogrames"},
        {"Software", "Software"},
        {"System\\Setup", "System\\Setup"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(wine::wow64Key(c.key), c.view) << c.key;
}

} // namespace
