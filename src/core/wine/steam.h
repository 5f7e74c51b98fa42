// Steam installations and their library folders, read from the host's file
// system. The format notes of libraryfolders.vdf are at the top of steam.cpp.
#pragma once

#include "core/files.h"

#include <string>
#include <string_view>
#include <vector>

namespace wine {

// Steam's app id of Civilization III Complete; Proton keeps the game's prefix
// in <library>/steamapps/compatdata/<id>/pfx.
inline constexpr int Civ3SteamAppId = 3910;

// The library folders listed in the text of a Steam libraryfolders.vdf, in
// file order: the "path" entries of today's file and the numbered entries of
// the older flat one. Malformed text gives what was found before the fault.
std::vector<std::string> steamLibraryFolders(std::string_view vdf);

// Adds the libraries of the Steam installation in `steamFolder` to
// `libraries`: the folder itself, then those its
// steamapps/libraryfolders.vdf lists, each when it is an existing folder not
// listed yet, by its canonical path. A folder that holds no Steam adds
// nothing but itself, if it exists.
void addSteamLibraries(std::vector<files::Path> &libraries, const files::Path &steamFolder);

// Every Steam library folder of the user whose home folder is `home`: each
// installation's own folder (native, the ~/.steam links, Flatpak, Snap), then
// the libraries its libraryfolders.vdf lists. Each is an existing folder,
// named by its canonical path and listed once.
std::vector<files::Path> steamLibraries(const files::Path &home);

} // namespace wine
