// What the tests share, built once into one library (tests/support): reading
// and writing whole files, the real saves of tests/data and what is known of
// each, a guard that puts an environment variable back, a folder of a test's
// own, SHA-256 to recognise a whole image, and a child process that runs as
// a user bound by file permissions. Qt-free, so the core's tests use it on every
// architecture and under Wine.
#pragma once

#include "core/files.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace files {

// How a failed check shows a path of the core.
inline void PrintTo(const Path &path, std::ostream *out)
{
    *out << '"' << path.string() << '"';
}

} // namespace files

namespace support {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The whole file; empty when it cannot be read.
Bytes readFile(const fs::path &path);
// Writes the whole file, replacing it; false when it cannot.
bool writeFile(const fs::path &path, const Bytes &bytes);

// The std::filesystem path of a core file name (UTF-8 on Windows); a
// files::Path takes a std::filesystem path as it is.
fs::path standardPath(const std::string &name);

// A real save (or its walked history) in tests/data/saves.
fs::path savePath(const std::string &name);

// The real saves and their facts, as tests/data/saves/README.md gives them.
struct RealSave {
    const char *name;         // the save, in tests/data/saves
    const char *history;      // its score history walked by hand, as CSV
    bool compressed;          // stored imploded, or plain (first byte "C")
    size_t imageSize;         // the plain image's size in bytes
    int entries;              // N in the score-history section
    const char *imageSha256;  // of the plain image
};
extern const std::vector<RealSave> RealSaves;

// Sets (or, with nothing, removes) an environment variable for the guard's
// life and puts the old value back afterwards: HOME, TMPDIR and the like.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const std::optional<std::string> &value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

    static void set(const char *name, const std::optional<std::string> &value);

private:
    const char *m_name;
    std::optional<std::string> m_old;
};

// A fresh folder of the test's own in the system's temporary folder (as it
// was when the tests started, whatever TMPDIR says since), removed with
// everything in it. Empty when none could be made.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    const fs::path &path() const { return m_path; }

private:
    fs::path m_path;
};

// SHA-256 (FIPS 180-4) of data, in lower-case hex.
std::string sha256Hex(const Bytes &data);

#ifndef _WIN32
// The user and group "nobody": they own none of a test's files.
inline constexpr unsigned Nobody = 65534;

// Runs `work` in a child process as a user to whom a file's permissions
// apply, and gives what it returned. Root reads every file, and CI runs as
// root, so there the child becomes nobody first; any other user is bound by
// the permissions as it is. A child that cannot drop its privileges, or does
// not end well, says so in place of an answer. `work` must not use gtest.
std::string runUnprivileged(const std::function<std::string()> &work);

// Lets every user reach and list the folders below `root` and read its
// files, whatever the umask, so that only what a test locks afterwards is
// closed to the child of runUnprivileged.
void openToEveryone(const fs::path &root);
#endif

} // namespace support
