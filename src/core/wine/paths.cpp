// Wine and Proton prefixes on the host's file system.
//
// A prefix is a folder such as ~/.wine or, for a Steam game run by Proton,
// <library>/steamapps/compatdata/<app id>/pfx:
//
//     system.reg  user.reg  userdef.reg   the registry (see regfile.cpp)
//     drive_c/                            the C: drive
//     dosdevices/c: -> ../drive_c         one link per drive letter
//     dosdevices/z: -> /                  the host's root, in most prefixes
//
// Notes:
// - Windows paths name the drive by its letter in either case; Wine keeps
//   the links in lower case. A path that starts with a backslash is on the
//   current drive, which for a program Wine or Proton starts is C:.
// - Windows takes '/' as well as '\' between components, ignores repeated
//   separators and resolves "." and ".." by name, before any link.
// - Names match without regard to case on Windows. On the host they are
//   case-sensitive, and games copied in by hand, or installers, leave
//   folders named "SAVES" or "civ3ptw", so each component is looked up in
//   its parent when the exact name is not there.
#include "core/wine/paths.h"

#include "core/filenames.h"
#include "core/textcase.h"
#include "core/wine/steam.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace wine {

namespace {

bool isFolder(const std::filesystem::path &path)
{
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

} // namespace

std::vector<std::string_view> splitParts(std::string_view text, std::string_view separators)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of(separators, start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

bool isWindowsPath(std::string_view path)
{
    if (path.starts_with('\\'))
        return true;
    if (path.size() < 2 || path[1] != ':')
        return false;
    const char c = path[0];
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::filesystem::path folderBelow(const std::filesystem::path &base, std::string_view relative)
{
    if (!isFolder(base))
        return {};
    std::vector<std::string> found; // the components as they are named on disk, as core file names
    auto current = [&] {
        std::filesystem::path path = base;
        for (const std::string &part : found)
            path /= filenames::toPath(part);
        return path;
    };
    for (std::string_view part : splitParts(relative, "\\/")) {
        if (part == ".")
            continue;
        if (part == "..") {
            if (!found.empty())
                found.pop_back();
            continue;
        }
        const std::filesystem::path dir = current();
        const std::filesystem::path name = filenames::toPath(std::string(part));
        if (name.empty())
            return {}; // not UTF-8, on Windows: no folder is called so
        if (isFolder(dir / name)) {
            found.emplace_back(part);
            continue;
        }
        // Entries are tried in name order, so that two folders differing
        // only in case give the same answer on every run.
        std::vector<std::string> matches;
        std::error_code error;
        for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
            const std::string entry = filenames::fromPath(it->path().filename());
            if (textcase::sameWindowsName(entry, part) && isFolder(it->path()))
                matches.push_back(entry);
        }
        if (matches.empty())
            return {};
        found.push_back(*std::min_element(matches.begin(), matches.end()));
    }
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::canonical(current(), error);
    return error ? std::filesystem::path() : canonical;
}

std::filesystem::path folderInPrefix(const std::filesystem::path &prefix, std::string_view windowsPath)
{
    if (!isWindowsPath(windowsPath))
        return {};
    const bool hasDrive = windowsPath[1] == ':';
    const char letter = hasDrive ? windowsPath[0] : 'c';
    const char drive[] = {textcase::lowerAscii(letter), ':', '\0'};
    return folderBelow(prefix / "dosdevices" / drive, windowsPath.substr(hasDrive ? 2 : 0));
}

bool addFolder(std::vector<std::filesystem::path> &list, const std::filesystem::path &path)
{
    if (path.empty() || !isFolder(path))
        return false;
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::canonical(path, error);
    if (error || std::find(list.begin(), list.end(), canonical) != list.end())
        return false;
    list.push_back(std::move(canonical));
    return true;
}

std::vector<std::filesystem::path> prefixSearchOrder(const std::filesystem::path &winePrefix,
                                                     const std::filesystem::path &home)
{
    std::vector<std::filesystem::path> prefixes;
    addFolder(prefixes, winePrefix);
    if (home.empty())
        return prefixes;
    addFolder(prefixes, home / ".wine");
    for (const std::filesystem::path &library : steamLibraries(home))
        addFolder(prefixes, library / "steamapps" / "compatdata" / std::to_string(Civ3SteamAppId) / "pfx");
    return prefixes;
}

std::filesystem::path homeFolder()
{
    const char *home = std::getenv("HOME");
    return home ? std::filesystem::path(home) : std::filesystem::path();
}

std::vector<std::filesystem::path> prefixSearchOrder()
{
    const char *winePrefix = std::getenv("WINEPREFIX");
    return prefixSearchOrder(winePrefix ? std::filesystem::path(winePrefix) : std::filesystem::path(), homeFolder());
}

} // namespace wine
