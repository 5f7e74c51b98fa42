// Finding the user's Steam libraries.
//
// Steam lists its library folders in steamapps/libraryfolders.vdf, a Valve
// KeyValues text of quoted keys and values and braces:
//
//     "libraryfolders"
//     {
//         "0" { "path" "/home/me/.local/share/Steam" "apps" { "3910" "0" } }
//         "1" { "path" "/mnt/games/SteamLibrary" }
//     }
//
// Format notes:
// - Tokens are quoted strings, bare words, '{' and '}'; "//" starts a comment
//   that runs to the end of the line. Inside quotes \n, \t, \\ and \" are
//   escapes; any other backslash is kept as it is, which Windows paths need.
// - A key is followed either by its value or by a braced block of keys.
// - Files from before 2021 list the libraries flat, as numbered keys of the
//   top block: "1" "/mnt/games/SteamLibrary".
#include "core/wine/steam.h"

#include "core/filenames.h"
#include "core/textcase.h"
#include "core/wine/paths.h"

#include <optional>
#include <system_error>

namespace wine {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\n';
}

// One token of KeyValues text.
struct VdfToken {
    enum Kind { End, Open, Close, Text } kind = End;
    std::string text;
};

VdfToken nextVdfToken(std::string_view vdf, size_t &i)
{
    for (;;) {
        while (i < vdf.size() && isBlank(vdf[i]))
            ++i;
        if (i + 1 < vdf.size() && vdf[i] == '/' && vdf[i + 1] == '/') {
            while (i < vdf.size() && vdf[i] != '\n')
                ++i;
            continue;
        }
        break;
    }
    if (i >= vdf.size())
        return {};
    if (vdf[i] == '{' || vdf[i] == '}')
        return {vdf[i++] == '{' ? VdfToken::Open : VdfToken::Close, {}};
    std::string text;
    if (vdf[i] == '"') {
        for (++i; i < vdf.size() && vdf[i] != '"'; ++i) {
            if (vdf[i] != '\\' || i + 1 == vdf.size()) {
                text += vdf[i];
                continue;
            }
            switch (const char e = vdf[++i]) {
            case 'n': text += '\n'; break;
            case 't': text += '\t'; break;
            case '\\':
            case '"': text += e; break;
            default: text += '\\'; text += e; // not an escape: keep the backslash
            }
        }
        if (i >= vdf.size())
            return {}; // the text ends inside a quoted string
        ++i;
    } else {
        while (i < vdf.size() && !isBlank(vdf[i]) && vdf[i] != '{' && vdf[i] != '}' && vdf[i] != '"')
            text += vdf[i++];
    }
    return {VdfToken::Text, std::move(text)};
}

bool isNumber(std::string_view text)
{
    if (text.empty())
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// Where Steam may be installed, relative to the home folder: native, the
// ~/.steam links older installs and the runtime use, Flatpak and Snap.
const char *const SteamRoots[] = {
    ".local/share/Steam",
    ".steam/steam",
    ".steam/root",
    ".var/app/com.valvesoftware.Steam/.local/share/Steam",
    ".var/app/com.valvesoftware.Steam/data/Steam",
    "snap/steam/common/.local/share/Steam",
};

// Far above any real libraryfolders.vdf (a few kilobytes).
constexpr std::uintmax_t VdfCap = 16 * 1024 * 1024;

std::optional<std::string> readSmallFile(const files::Path &path)
{
    std::error_code error;
    if (!files::isRegularFile(path) || files::fileSize(path, error) > VdfCap || error)
        return std::nullopt;
    return filenames::readWholeFile(filenames::fromPath(path), VdfCap);
}

} // namespace

std::vector<std::string> steamLibraryFolders(std::string_view vdf)
{
    std::vector<std::string> folders;
    int depth = 0;
    std::optional<std::string> key; // a key read at this depth, waiting for its value
    size_t i = 0;
    for (;;) {
        VdfToken token = nextVdfToken(vdf, i);
        switch (token.kind) {
        case VdfToken::End:
            return folders;
        case VdfToken::Open:
            ++depth;
            key.reset();
            break;
        case VdfToken::Close:
            if (--depth < 0)
                return folders;
            key.reset();
            break;
        case VdfToken::Text:
            if (!key) {
                key = std::move(token.text);
                break;
            }
            // "libraryfolders" { "1" { "path" "..." } }, or the older
            // "LibraryFolders" { "1" "..." }.
            if ((depth == 2 && textcase::sameAscii(*key, "path")) || (depth == 1 && isNumber(*key)))
                folders.push_back(std::move(token.text));
            key.reset();
            break;
        }
    }
}

void addSteamLibraries(std::vector<files::Path> &libraries, const files::Path &steamFolder)
{
    addFolder(libraries, steamFolder);
    if (const auto vdf = readSmallFile(steamFolder / "steamapps" / "libraryfolders.vdf")) {
        for (const std::string &library : steamLibraryFolders(*vdf))
            addFolder(libraries, filenames::toPath(library));
    }
}

std::vector<files::Path> steamLibraries(const files::Path &home)
{
    std::vector<files::Path> libraries;
    if (home.empty())
        return libraries;
    std::vector<files::Path> roots;
    for (const char *root : SteamRoots) {
        if (addFolder(roots, home / root))
            addSteamLibraries(libraries, roots.back());
    }
    return libraries;
}

} // namespace wine
