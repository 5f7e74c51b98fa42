// Paths and the file system, as the core and everything above it use them.
//
// A Path is a core file name (core/filenames.h): UTF-8 on Windows, the file
// system's own bytes elsewhere. It is taken apart as std::filesystem::path
// takes a path on the same system: components between '/' (on Windows '\'
// too), a root directory, and on Windows a drive ("C:") as the root name.
// The file system functions ask the system what std::filesystem asks it, and
// read its answers the same way.
//
// The program does not use std::filesystem itself: in a statically linked
// Windows program it brings about 600 KB of the C++ library's locale and
// stream machinery along, which no linker can leave out.
#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace files {

class Path {
public:
    Path() = default;
    Path(std::string name) : m_name(std::move(name)) {}
    Path(const char *name) : m_name(name) {}
    // A std::filesystem::path, as the tests make their folders with one.
    template <class StandardPath>
        requires requires(const StandardPath &path) { path.native(); path.root_name(); }
    Path(const StandardPath &path) : m_name(fromNative(path.native())) {}

    // The core file name.
    const std::string &string() const { return m_name; }
    bool empty() const { return m_name.empty(); }

    // The last component, empty when the path ends in a separator or is
    // only a root: "b" of "/a/b", "" of "/a/b/".
    Path fileName() const;
    // The path without its last component: "/a" of "/a/b", "/a/b" of
    // "/a/b/", "/" of "/a"; a root alone stays itself.
    Path parentPath() const;
    // From the last '.' of the file name, when that is not its first
    // character: ".SAV" of "game.SAV", "" of ".SAV".
    Path extension() const;
    // Whether the path says where it is whatever the working folder: from
    // the root ("/a"), on Windows from a drive's root ("C:\a").
    bool isAbsolute() const;

    // other below this path, with a separator between them where needed;
    // other itself when it is absolute (or, on Windows, on another drive).
    Path &operator/=(const Path &other);
    friend Path operator/(Path path, const Path &other) { return path /= other; }

    // Component by component, as std::filesystem::path compares: "a//b"
    // equals "a/b". Components compare by their bytes, which on Windows is
    // the order of their characters (std::filesystem's UTF-16 puts those
    // above U+FFFF before U+E000 to U+FFFF; no file name here tells).
    friend std::weak_ordering operator<=>(const Path &a, const Path &b);
    friend bool operator==(const Path &a, const Path &b) { return (a <=> b) == 0; }

private:
    static std::string fromNative(const std::string &name) { return name; }
    static std::string fromNative(const std::wstring &name);

    std::string m_name;
};

// A file's modification time, on the clock std::filesystem uses.
using FileTime = std::chrono::file_clock::time_point;

enum class FileType {
    Unknown,   // it could not be looked at
    NotFound,  // nothing has that name
    Regular,
    Directory,
    Other,     // a device, a pipe, a socket, ...
};

struct FileStatus {
    FileType type = FileType::Unknown;
    unsigned permissions = 0;  // the mode's permission bits (07777)

    bool exists() const { return type != FileType::Unknown && type != FileType::NotFound; }
    bool isRegularFile() const { return type == FileType::Regular; }
    bool isDirectory() const { return type == FileType::Directory; }
};

inline constexpr unsigned AllPermissions = 0777;

// What the path names, links followed. error holds why it could not be
// looked at: NotFound comes with the system's error too.
FileStatus status(const Path &path, std::error_code &error);
bool isDirectory(const Path &path);
bool isRegularFile(const Path &path);

// The size of a regular file; on any other, or when it cannot be looked at,
// -1 and error says why.
std::uintmax_t fileSize(const Path &path, std::error_code &error);

// When the file was last written: to the nanosecond where the system keeps
// it (on Windows through the C runtime, to the second). Nothing when it
// cannot be looked at.
std::optional<FileTime> lastWriteTime(const Path &path);

// The absolute path of an existing file or folder, without "." or "..":
// on POSIX systems with every link followed, on Windows as the system
// completes it. Empty when there is no such file, or no such path.
Path canonical(const Path &path);

// The path completed from the working folder (on Windows also from the
// drive's); empty when it cannot be.
Path absolute(const Path &path);

// Renames from as to, replacing a file that has that name.
void rename(const Path &from, const Path &to, std::error_code &error);

// Sets the permission bits; on Windows only the write bit means anything.
void setPermissions(const Path &path, unsigned permissions);

struct FolderEntry {
    Path path;      // the folder / the entry's name
    FileType type;  // links followed
};

// The folder's entries but "." and "..", in the order the system gives them.
// False when the folder cannot be listed, or not to the end (entries then
// holds those read).
bool listFolder(const Path &folder, std::vector<FolderEntry> &entries);

// Whether the folder opens for listing, without reading it.
bool canList(const Path &folder);

#ifdef _WIN32
// The UTF-16 name for Windows' wide functions. Nothing when the name is not
// UTF-8: a name with a stray byte would otherwise be opened with that byte
// replaced by U+FFFD, which can name another file. A NUL inside the name
// would cut it short.
std::optional<std::wstring> wideName(const Path &path);
#endif

} // namespace files
