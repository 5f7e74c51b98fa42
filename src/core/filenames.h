// File names as the core takes them: one narrow string on every system.
//
// On POSIX systems a file name is a string of bytes, and the core passes it
// on unchanged. On Windows the narrow file functions (fopen, remove,
// CreateFileA) read a name in the ANSI code page, which cannot spell most of
// the world's letters: a save under "C:\Users\Łucja" or "C:\Users\健太" could
// not even be named. So on Windows the core takes names as UTF-8 and opens
// files through the wide functions.
#pragma once

#include "core/files.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace filenames {

// fopen for a core file name. Null with errno set when the file cannot be
// opened, or on Windows when the name is not valid UTF-8 (EINVAL).
//
// Every save is read through here, and the game's files are never locked: on
// Windows a file opened for reading only ("r", "rb") lets others read, write,
// rename and delete it while it is open, as POSIX systems always do.
std::FILE *openFile(const std::string &name, const char *mode);

// The whole of a small file, read through openFile; nothing when it cannot be
// opened or read, or holds more than cap bytes.
std::optional<std::string> readWholeFile(const std::string &name, std::uintmax_t cap);

// remove for a core file name: true when the file or empty folder is gone.
bool removeFile(const std::string &name);

// The path of a core file name. On Windows a name that is not valid UTF-8
// gives an empty path, which names no file.
files::Path toPath(const std::string &name);

// The core file name of a path: UTF-8 on Windows, the path's bytes elsewhere.
std::string fromPath(const files::Path &path);

// Whether the name ends in ".SAV", in any letter case, as the game's saves
// do.
bool hasSaveExtension(const files::Path &path);

} // namespace filenames
