// Reading the registry files of a Wine or Proton prefix.
//
// A system.reg with the game's key looks like this:
//
//     WINE REGISTRY Version 2
//     ;; All keys relative to \\Machine
//
//     #arch=win64
//
//     [Software\\Wow6432Node\\Infogrames\\Civ3PTW] 1700000000
//     #time=1da0c7d3b0e8a22
//     "Install_Path"="C:\\Program Files (x86)\\Infogrames\\Civ3\\"
//     "Version"=dword:00000001
//
// and the value "Install_Path" of that key reads C:\Program Files (x86)\Infogrames\Civ3\ .
//
// Format notes:
// - The first line names the format. "#arch=win64" before the first key marks
//   a 64-bit prefix, where a 32-bit program's HKEY_LOCAL_MACHINE\Software lives
//   under Software\Wow6432Node. Lines starting with ';' are comments; '#' lines
//   inside a key (#time=, #class=, #link) carry metadata we do not need.
// - A key is a header line "[path] modification-time" followed by its values,
//   one per line, up to the next header. The path is relative to the file's
//   root, its components joined by one backslash (written "\\"). A key with
//   subkeys but no values gets no header of its own; it exists through them.
// - A value line is "name"=data, or @=data for the key's default value.
// - Names and strings share one escaping: \\ \" \[ \] stand for the character;
//   \a \b \e \f \n \r \t \v for control characters; \x followed by one to four
//   hex digits and \ followed by one to three octal digits for a UTF-16 code
//   unit (Wine writes \x00e9 when a hex digit follows, \0 before a non-digit).
//   Any other escaped character stands for itself. Unescaped bytes are UTF-8.
// - Data forms: "text" and str:"text" (REG_SZ); str(2):"text" (REG_EXPAND_SZ)
//   and str(7):"text" (REG_MULTI_SZ), the hex number being the type;
//   dword:0000002a; hex:01,02 (REG_BINARY); hex(N):01,02 for any other type
//   N, including strings that are empty or lack their terminating NUL, which
//   Wine writes as hex(1): or hex(2): bytes of UTF-16LE. Hex data is wrapped
//   by ending the line with a backslash; the next line goes on after its
//   indentation. Strings never span lines.
// - Names of keys and values compare without regard to case.
#include "core/wine/regfile.h"

#include "core/filenames.h"
#include "core/textcase.h"
#include "core/utf.h"
#include "core/wine/paths.h"

#include <system_error>
#include <vector>

namespace wine {

namespace {

// Far above any real registry file (tens of megabytes); a larger one is not
// read into memory.
constexpr std::uintmax_t RegistryFileCap = 1024ull * 1024 * 1024;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view skipBlanks(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    return text.substr(i);
}

// The line of `text` that starts at pos, without its line end; moves pos to
// the start of the next line.
std::string_view nextLine(std::string_view text, size_t &pos)
{
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos)
        end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isOctalDigit(char c)
{
    return c >= '0' && c <= '7';
}

// Reads the escaped name or string at the start of `in`, which is just past
// the opening delimiter, up to the unescaped `delimiter`, into `out` as
// UTF-16. Moves `in` past the delimiter. False when the line ends first.
bool readEscaped(std::string_view &in, char delimiter, std::u16string &out)
{
    out.clear(); // keeps the buffer: headers are read by the hundred thousand
    size_t i = 0;
    while (i < in.size()) {
        const char c = in[i];
        if (c == delimiter) {
            in.remove_prefix(i + 1);
            return true;
        }
        if (c == '\\') {
            if (i + 1 == in.size())
                break;
            const char e = in[i + 1];
            i += 2;
            switch (e) {
            case 'a': out += u'\a'; continue;
            case 'b': out += u'\b'; continue;
            case 'e': out += char16_t(27); continue;
            case 'f': out += u'\f'; continue;
            case 'n': out += u'\n'; continue;
            case 'r': out += u'\r'; continue;
            case 't': out += u'\t'; continue;
            case 'v': out += u'\v'; continue;
            case 'x': {
                unsigned unit = 0;
                int digits = 0;
                for (; digits < 4 && i < in.size() && hexDigit(in[i]) >= 0; ++digits, ++i)
                    unit = unit * 16 + unsigned(hexDigit(in[i]));
                out += digits ? char16_t(unit) : u'x';
                continue;
            }
            default:
                if (isOctalDigit(e)) {
                    unsigned unit = unsigned(e - '0');
                    for (int digits = 1; digits < 3 && i < in.size() && isOctalDigit(in[i]); ++digits, ++i)
                        unit = unit * 8 + unsigned(in[i] - '0');
                    out += char16_t(unit);
                    continue;
                }
                // Any other escaped character stands for itself; it starts
                // the run of plain text taken below.
                --i;
            }
        }
        // A run of plain text, at least one byte, up to the next escape or
        // the delimiter.
        size_t end = i;
        bool ascii = true;
        do {
            ascii = ascii && static_cast<unsigned char>(in[end]) < 0x80;
            ++end;
        } while (end < in.size() && in[end] != '\\' && in[end] != delimiter);
        const std::string_view run = in.substr(i, end - i);
        if (ascii)
            out.append(run.begin(), run.end());
        else
            out += utf::utf16FromUtf8(run);
        i = end;
    }
    return false;
}

std::optional<std::u16string> readEscaped(std::string_view &in, char delimiter)
{
    std::u16string out;
    if (!readEscaped(in, delimiter, out))
        return std::nullopt;
    return out;
}

// True when a header's raw name, just past its '[', can be neither `key` nor
// a key under it. Decides on the plain ASCII and "\\\\" that Wine writes for
// almost every name, and leaves anything else to the full unescaping: most
// headers of a big file differ from the key within a few characters, and
// this spares unescaping them.
bool differsEarly(std::string_view raw, std::u16string_view key)
{
    size_t r = 0;
    for (size_t k = 0; k < key.size() && r < raw.size(); ++k) {
        const char c = raw[r++];
        if (c == '\\') {
            if (r == raw.size() || raw[r] != '\\')
                return false;
            ++r;
        } else if (c == ']' || static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
        if (textcase::foldWindowsName(char16_t(c)) != textcase::foldWindowsName(key[k]))
            return true;
    }
    return false;
}

// Hex data "41,00,42,00", which may go on over lines ending in a backslash.
// Moves pos past the continuation lines. Gives nothing on malformed data.
std::optional<std::string> readHexBytes(std::string_view data, std::string_view text, size_t &pos)
{
    std::string bytes;
    for (;;) {
        data = skipBlanks(data);
        if (data.empty())
            return bytes;
        if (data[0] == '\\' && skipBlanks(data.substr(1)).empty()) {
            if (pos >= text.size())
                return std::nullopt;
            data = nextLine(text, pos);
            continue;
        }
        unsigned byte = 0;
        size_t digits = 0;
        for (; digits < data.size() && hexDigit(data[digits]) >= 0; ++digits) {
            byte = byte * 16 + unsigned(hexDigit(data[digits]));
            if (byte > 0xff)
                return std::nullopt;
        }
        if (digits == 0)
            return std::nullopt;
        bytes += char(byte);
        data = skipBlanks(data.substr(digits));
        if (!data.empty() && data[0] == ',')
            data.remove_prefix(1);
    }
}

// Text as a program reading the value gets it: up to the first NUL.
std::string textUpToNul(std::u16string_view text)
{
    return utf::utf8FromUtf16(text.substr(0, text.find(u'\0')));
}

std::string textOfUtf16(std::string_view bytes)
{
    std::u16string text;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += char16_t(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
    return textUpToNul(text);
}

// A hex number of one to eight digits, the whole of `text`.
std::optional<unsigned> hexNumber(std::string_view text)
{
    if (text.empty() || text.size() > 8)
        return std::nullopt;
    unsigned n = 0;
    for (char c : text) {
        if (hexDigit(c) < 0)
            return std::nullopt;
        n = n * 16 + unsigned(hexDigit(c));
    }
    return n;
}

// Registry value types that hold text.
constexpr unsigned RegSz = 1;
constexpr unsigned RegExpandSz = 2;

// The value whose data starts at `data` (just past the '='); pos is at the
// next line, where hex data may go on.
RegistryFile::Value readData(std::string_view data, std::string_view text, size_t &pos)
{
    using Value = RegistryFile::Value;
    unsigned type = RegSz;
    bool hex = false;
    if (data.starts_with('"')) {
        data.remove_prefix(1);
    } else if (data.starts_with("str:\"")) {
        data.remove_prefix(5);
    } else if (data.starts_with("str(") || data.starts_with("hex(")) {
        hex = data.starts_with('h');
        const size_t close = data.find(')');
        const auto number = close == std::string_view::npos ? std::nullopt : hexNumber(data.substr(4, close - 4));
        if (!number || !data.substr(close + 1).starts_with(':'))
            return {Value::Unreadable, {}};
        type = *number;
        data.remove_prefix(close + 2);
        if (!hex) {
            if (!data.starts_with('"'))
                return {Value::Unreadable, {}};
            data.remove_prefix(1);
        }
    } else if (data.starts_with("hex:") || data.starts_with("dword:")) {
        return {Value::NotText, {}};
    } else {
        return {Value::Unreadable, {}};
    }

    if (type != RegSz && type != RegExpandSz)
        return {Value::NotText, {}};
    if (hex) {
        const auto bytes = readHexBytes(data, text, pos);
        if (!bytes)
            return {Value::Unreadable, {}};
        return {Value::Text, textOfUtf16(*bytes)};
    }
    const auto string = readEscaped(data, '"');
    if (!string)
        return {Value::Unreadable, {}};
    return {Value::Text, textUpToNul(*string)};
}

// The key's components joined by single backslashes, without empty ones.
std::u16string normalKey(std::string_view key)
{
    std::u16string out;
    for (const std::string_view part : splitParts(key, "\\")) {
        if (!out.empty())
            out += u'\\';
        out += utf::utf16FromUtf8(part);
    }
    return out;
}

// The key as findKey remembers it: two names Windows takes for the same
// are the same text.
std::u16string folded(std::u16string text)
{
    for (char16_t &c : text)
        c = char16_t(textcase::foldWindowsName(c));
    return text;
}

} // namespace

std::string wow64Key(std::string_view key)
{
    std::vector<std::string_view> parts = splitParts(key, "\\");
    const bool software = parts.size() >= 2 && textcase::sameWindowsName(parts[0], "Software");
    std::string out;
    auto add = [&](std::string_view part) {
        if (!out.empty())
            out += '\\';
        out += part;
    };
    if (software && !textcase::sameWindowsName(parts[1], "Wow6432Node")) {
        add("Software");
        add("Wow6432Node");
        parts.erase(parts.begin());
    }
    for (std::string_view part : parts)
        add(part);
    return out;
}

RegistryFile::RegistryFile(const files::Path &path)
{
    std::error_code error;
    if (!files::isRegularFile(path))
        return;
    const std::uintmax_t size = files::fileSize(path, error);
    if (error || size > RegistryFileCap)
        return;
    // The file may have changed size meanwhile.
    std::optional<std::string> text = filenames::readWholeFile(filenames::fromPath(path), RegistryFileCap);
    if (!text)
        return;
    m_text = std::move(*text);
    parseHeader();
}

RegistryFile RegistryFile::fromText(std::string text)
{
    RegistryFile file;
    file.m_text = std::move(text);
    file.parseHeader();
    return file;
}

void RegistryFile::parseHeader()
{
    size_t pos = 0;
    if (!nextLine(m_text, pos).starts_with("WINE REGISTRY Version 2")) {
        m_text.clear();
        return;
    }
    m_readable = true;
    while (pos < m_text.size()) {
        const std::string_view line = skipBlanks(nextLine(m_text, pos));
        if (line.starts_with('['))
            break;
        if (line.starts_with("#arch=win64"))
            m_win64 = true;
    }
}

std::optional<size_t> RegistryFile::findKey(std::string_view key) const
{
    const std::u16string wanted = normalKey(key);
    std::u16string remembered = folded(wanted);
    if (const auto it = m_found.find(remembered); it != m_found.end())
        return it->second;

    const std::string_view text = m_text;
    std::optional<size_t> found;
    if (m_readable && wanted.empty())
        found = NoValues; // the root
    std::u16string name;
    size_t pos = 0;
    while (m_readable && !wanted.empty()) {
        // Headers are the lines that start with '['. Jumping from one '[' to
        // the next is much faster than walking every line of a big file.
        const size_t bracket = text.find('[', pos);
        if (bracket == std::string_view::npos)
            break;
        size_t lineStart = bracket;
        while (lineStart > 0 && isBlank(text[lineStart - 1]))
            --lineStart;
        pos = bracket + 1;
        if (lineStart > 0 && text[lineStart - 1] != '\n')
            continue;
        std::string_view line = nextLine(text, pos);
        if (differsEarly(line, wanted) || !readEscaped(line, ']', name) || name.size() < wanted.size())
            continue;
        if (name.size() == wanted.size()) {
            if (textcase::sameWindowsName(name, wanted)) {
                found = pos;
                break;
            }
        } else if (name[wanted.size()] == u'\\'
                   && textcase::sameWindowsName(std::u16string_view(name).substr(0, wanted.size()), wanted)) {
            // A subkey: the key exists even if it has no section of its own.
            found = NoValues;
        }
    }
    m_found.emplace(std::move(remembered), found);
    return found;
}

RegistryFile::Value RegistryFile::readValue(size_t section, std::string_view name) const
{
    const std::string_view text = m_text;
    const std::u16string wanted = utf::utf16FromUtf8(name);
    Value value;
    size_t pos = section == NoValues ? text.size() : section;
    while (pos < text.size()) {
        std::string_view line = skipBlanks(nextLine(text, pos));
        if (line.starts_with('['))
            break;
        std::optional<std::u16string> valueName;
        if (line.starts_with('@')) {
            valueName = std::u16string();
            line.remove_prefix(1);
        } else if (line.starts_with('"')) {
            line.remove_prefix(1);
            valueName = readEscaped(line, '"');
        }
        if (!valueName || !textcase::sameWindowsName(*valueName, wanted))
            continue;
        line = skipBlanks(line);
        // Wine keeps the last of two values with one name; so do we.
        if (line.starts_with('='))
            value = readData(skipBlanks(line.substr(1)), text, pos);
        else
            value = {Value::Unreadable, {}};
    }
    return value;
}

} // namespace wine
