// The registry files of a Wine or Proton prefix: system.reg holds
// HKEY_LOCAL_MACHINE, user.reg HKEY_CURRENT_USER. wineserver writes them; we
// only read. The format notes are at the top of regfile.cpp.
#pragma once

#include "core/files.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace wine {

// The key a 32-bit program sees as `key` in a 64-bit prefix: Windows keeps the
// 32-bit software keys of HKEY_LOCAL_MACHINE under Software\Wow6432Node.
// "SOFTWARE\Infogrames\Civ3PTW" gives "Software\Wow6432Node\Infogrames\Civ3PTW".
std::string wow64Key(std::string_view key);

// One registry file of a prefix. The text is read whole once, when the object
// is made, and then only scanned: a key's section is found by its header line
// and read when a value is asked for, so a file of tens of megabytes never
// becomes a tree in memory. Keys, names and texts are UTF-8.
class RegistryFile {
public:
    explicit RegistryFile(const files::Path &path);

    // The same for a file's text already in memory.
    static RegistryFile fromText(std::string text);

    // False when the file cannot be read or is not a Wine registry file;
    // such a file holds no keys.
    bool readable() const { return m_readable; }

    // True for a prefix made for 64-bit Windows ("#arch=win64").
    bool win64() const { return m_win64; }

    // Where the key's values start in the text; NoValues when the key exists
    // only as the parent of other keys (Wine writes no section for it), and
    // nothing when the file does not hold the key. Names compare without
    // regard to case; the answer is remembered per key.
    static constexpr size_t NoValues = SIZE_MAX;
    std::optional<size_t> findKey(std::string_view key) const;

    struct Value {
        enum Kind {
            Missing,    // no value of that name
            Text,       // a plain or expandable string; text holds it up to the first NUL
            NotText,    // a number, binary data or any other type
            Unreadable, // a line this reader cannot make sense of
        };
        Kind kind = Missing;
        std::string text;
    };
    // The value of that name in the section found by findKey (which may be
    // NoValues). Names compare without regard to case.
    Value readValue(size_t section, std::string_view name) const;

private:
    RegistryFile() = default;
    void parseHeader();

    std::string m_text;                                          // the file, as read
    bool m_readable = false;                                     // a Wine registry file was read
    bool m_win64 = false;                                        // "#arch=win64" before the first key
    mutable std::map<std::u16string, std::optional<size_t>> m_found; // findKey's answers, by folded key
};

} // namespace wine
