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

namespace wine {

namespace {

bool isFolder(const files::Path &path)
{
    return files::isDirectory(path);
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

files::Path folderBelow(const files::Path &base, std::string_view relative)
{
    if (!isFolder(base))
        return {};
    std::vector<std::string> found; // the components as they are named on disk, as core file names
    auto current = [&] {
        files::Path path = base;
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
        const files::Path dir = current();
        const files::Path name = filenames::toPath(std::string(part));
        if (name.empty())
            return {}; // not UTF-8, on Windows: no folder is called so
        if (isFolder(dir / name)) {
            found.emplace_back(part);
            continue;
        }
        // Entries are tried in name order, so that two folders differing
        // only in case give the same answer on every run.
        std::vector<std::string> matches;
        std::vector<files::FolderEntry> entries;
        files::listFolder(dir, entries);
        for (const files::FolderEntry &entry : entries) {
            const std::string name = filenames::fromPath(entry.path.fileName());
            if (textcase::sameWindowsName(name, part) && entry.type == files::FileType::Directory)
                matches.push_back(name);
        }
        if (matches.empty())
            return {};
        found.push_back(*std::min_element(matches.begin(), matches.end()));
    }
    return files::canonical(current());
}

files::Path folderInPrefix(const files::Path &prefix, std::string_view windowsPath)
{
    if (!isWindowsPath(windowsPath))
        return {};
    const bool hasDrive = windowsPath[1] == ':';
    const char letter = hasDrive ? windowsPath[0] : 'c';
    const char drive[] = {textcase::lowerAscii(letter), ':', '\0'};
    return folderBelow(prefix / "dosdevices" / drive, windowsPath.substr(hasDrive ? 2 : 0));
}

bool addFolder(std::vector<files::Path> &list, const files::Path &path)
{
    if (path.empty() || !isFolder(path))
        return false;
    files::Path canonical = files::canonical(path);
    if (canonical.empty() || std::find(list.begin(), list.end(), canonical) != list.end())
        return false;
    list.push_back(std::move(canonical));
    return true;
}

std::vector<files::Path> prefixSearchOrder(const files::Path &winePrefix,
                                           const files::Path &home)
{
    std::vector<files::Path> prefixes;
    addFolder(prefixes, winePrefix);
    if (home.empty())
        return prefixes;
    addFolder(prefixes, home / ".wine");
    for (const files::Path &library : steamLibraries(home))
        addFolder(prefixes, library / "steamapps" / "compatdata" / std::to_string(Civ3SteamAppId) / "pfx");
    return prefixes;
}

files::Path homeFolder()
{
    const char *home = std::getenv("HOME");
    return home ? files::Path(home) : files::Path();
}

std::vector<files::Path> prefixSearchOrder()
{
    const char *winePrefix = std::getenv("WINEPREFIX");
    return prefixSearchOrder(winePrefix ? files::Path(winePrefix) : files::Path(), homeFolder());
}

} // namespace wine
