// Where Wine and Proton prefixes are, and how a Windows folder maps to a
// folder of the host through one. The notes on a prefix's layout are at the
// top of paths.cpp.
#pragma once

#include "core/files.h"

#include <string>
#include <string_view>
#include <vector>

namespace wine {

// True for "X:..." and "\...": a path of Windows rather than of the host.
bool isWindowsPath(std::string_view path);

// The host folder for a Windows folder inside `prefix`: the drive letter
// through the prefix's dosdevices link ("C:" -> <prefix>/dosdevices/c:), a
// leading backslash on drive C:, then every component matched without
// regard to case. Gives the canonical path, or an empty path when the folder
// does not exist.
files::Path folderInPrefix(const files::Path &prefix, std::string_view windowsPath);

// The folder `relative` (components split at '/' or '\') below the existing
// folder `base`, each component matched without regard to case, as Windows
// programs expect of the files they ship. The canonical path, or an empty
// path when there is no such folder.
files::Path folderBelow(const files::Path &base, std::string_view relative);

// Adds the folder's canonical path to `list` unless it does not exist or is
// there already. True when it was added.
bool addFolder(std::vector<files::Path> &list, const files::Path &path);

// The prefixes to search for the game's registry, first one first, each an
// existing folder named by its canonical path and listed once: `winePrefix`
// (the value of WINEPREFIX), <home>/.wine, then the game's Proton prefix in
// every Steam library of that home.
std::vector<files::Path> prefixSearchOrder(const files::Path &winePrefix,
                                           const files::Path &home);

// The same for this process: WINEPREFIX and HOME from its environment.
std::vector<files::Path> prefixSearchOrder();

// The non-empty parts of text between any of the separators:
// "Software\\Wow6432Node\\" gives "Software" and "Wow6432Node".
std::vector<std::string_view> splitParts(std::string_view text, std::string_view separators);

// HOME of this process; empty when it is not set.
files::Path homeFolder();

} // namespace wine
