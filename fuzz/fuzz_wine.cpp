// libFuzzer target: the readers of a Wine prefix's registry file and of
// Steam's libraryfolders.vdf on any text, as a damaged or hostile file would
// hand it over, and the UTF-8 and UTF-16 conversions they read it with.
// Besides the sanitizers' checks on every byte read, it holds the registry
// reader to what the finder relies on: an answer per key that stays the same
// when asked again, texts in well-formed UTF-8, and values only in a file
// that reads as a registry; and the conversions to giving well-formed text
// for any input, which comes back unchanged exactly when it was well-formed.
#include "core/utf.h"
#include "core/wine/regfile.h"
#include "core/wine/steam.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const char *const Keys[] = {
    "Software\\Infogrames\\Civ3PTW",
    "Software\\Wow6432Node\\Infogrames\\Civ3PTW",
    "SOFTWARE\\Infogrames\\Conquests",
    "Software\\Infogrames Interactive\\Civilization III",
    "Software",
    "",
};

const char *const Names[] = {"Install_Path", "install_path", "", "Version"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);

    // Every byte of a stray sequence becomes one U+FFFD, so the text comes
    // back whole when it was UTF-8, and otherwise as well-formed text.
    const std::string back = utf::utf8FromUtf16(utf::utf16FromUtf8(text));
    if (!utf::isUtf8(back) || (back == text) != utf::isUtf8(text))
        std::abort();
    // The bytes read as UTF-16LE, lone surrogates and all.
    std::u16string units;
    for (size_t i = 0; i + 1 < size; i += 2)
        units += char16_t(data[i] | data[i + 1] << 8);
    const std::string fromUnits = utf::utf8FromUtf16(units);
    if (!utf::isUtf8(fromUnits))
        std::abort();

    const wine::RegistryFile file = wine::RegistryFile::fromText(text);
    for (const char *key : Keys) {
        const auto section = file.findKey(key);
        if (section != file.findKey(key))
            std::abort();
        if (section && !file.readable())
            std::abort();
        if (!section)
            continue;
        for (const char *name : Names) {
            const wine::RegistryFile::Value value = file.readValue(*section, name);
            if (value.kind != wine::RegistryFile::Value::Text && !value.text.empty())
                std::abort();
            if (!utf::isUtf8(value.text))
                std::abort();
        }
    }

    for (const std::string &folder : wine::steamLibraryFolders(text)) {
        if (folder.size() > size)
            std::abort();
    }
    return 0;
}
