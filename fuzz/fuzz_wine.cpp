// libFuzzer target: the readers of a Wine prefix's registry file and of
// Steam's libraryfolders.vdf on any text, as a damaged or hostile file would
// hand it over. Besides the sanitizers' checks on every byte read, it holds
// the registry reader to what the finder relies on: an answer per key that
// stays the same when asked again, texts in well-formed UTF-8, and values
// only in a file that reads as a registry.
#include "core/wine/names.h"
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

bool wellFormedUtf8(const std::string &text)
{
    return wine::utf8FromUtf16(wine::utf16FromUtf8(text)) == text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);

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
            if (!wellFormedUtf8(value.text))
                std::abort();
        }
    }

    for (const std::string &folder : wine::steamLibraryFolders(text)) {
        if (folder.size() > size)
            std::abort();
    }
    return 0;
}
