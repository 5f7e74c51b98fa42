// Fake Wine prefixes and Steam trees for the core's tests: a home folder of
// the test's own, files written the way wineserver and Steam write them, and
// the environment put back afterwards.
#pragma once

#include "support/support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <system_error>

namespace fake {

namespace fs = std::filesystem;

inline void setVariable(const char *name, const std::string &value)
{
    support::ScopedEnv::set(name, value);
}

inline void unsetVariable(const char *name)
{
    support::ScopedEnv::set(name, std::nullopt);
}

// A new empty folder under the system's temporary folder.
inline fs::path makeTemporaryFolder()
{
    const fs::path base = fs::temp_directory_path();
    for (unsigned n = 0;; ++n) {
        const fs::path candidate =
            base / ("vantorel-test-" + std::to_string(std::random_device{}()) + "-" + std::to_string(n));
        std::error_code error;
        if (fs::create_directory(candidate, error))
            return candidate;
        if (error || n > 100)
            return {};
    }
}

inline void writeFile(const fs::path &path, const std::string &text)
{
    fs::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary);
    ASSERT_TRUE(file) << path;
    file << text;
}

inline void makeFolder(const fs::path &path)
{
    std::error_code error;
    fs::create_directories(path, error);
    ASSERT_FALSE(error) << path << ": " << error.message();
}

inline fs::path canonical(const fs::path &path)
{
    std::error_code error;
    fs::path result = fs::canonical(path, error);
    return error ? fs::path() : result;
}

enum class Arch { Win32, Win64 };

// A system.reg with `keys` among other keys, as Wine writes one.
inline std::string systemReg(Arch arch, const std::string &keys)
{
    return std::string("WINE REGISTRY Version 2\n"
                       ";; All keys relative to \\\\Machine\n"
                       "\n")
        + (arch == Arch::Win64 ? "#arch=win64\n" : "#arch=win32\n")
        + "\n"
          "[Software\\\\Classes\\\\.sav] 1700000000\n"
          "#time=1da0c7d3b0e8a22\n"
          "@=\"Civ3.Save\"\n"
          "\n"
        + keys
        + "\n"
          "[System\\\\Setup] 1700000000\n"
          "#time=1da0c7d3b0e8a22\n"
          "\"Install_Path\"=\"C:\\\\Not the game\"\n"
          "\"SystemSetupInProgress\"=dword:00000000\n";
}

// A key section: `key` as written in the file ("Software\\\\Infogrames") and
// its value lines.
inline std::string keySection(const std::string &key, const std::string &values)
{
    return "[" + key + "] 1700000000\n#time=1da0c7d3b0e8a22\n" + values + "\n\n";
}

// The Play the World key with these value lines, where a 32-bit game's
// installer puts it in a prefix of that kind.
inline std::string gameKeyWith(Arch arch, const std::string &values)
{
    return keySection(arch == Arch::Win64 ? "Software\\\\Wow6432Node\\\\Infogrames\\\\Civ3PTW"
                                          : "Software\\\\Infogrames\\\\Civ3PTW",
                      values);
}

// Links the prefix's C: to its drive_c, as wineboot does.
inline void linkDriveC(const fs::path &prefix)
{
    makeFolder(prefix / "drive_c");
    makeFolder(prefix / "dosdevices");
    std::error_code error;
    fs::create_directory_symlink("../drive_c", prefix / "dosdevices" / "c:", error);
    ASSERT_FALSE(error) << error.message();
}

// A 64-bit prefix in which Conquests is installed as its installer leaves
// it: the key of the prefix's 32-bit view naming C:\Games\Civ3\Conquests,
// the C: drive, and that folder with its Saves and `rules` (the bytes of a
// .biq) as conquests.biq. Returns the Conquests folder.
inline fs::path installConquests(const fs::path &prefix, const std::string &rules)
{
    linkDriveC(prefix);
    const fs::path conquests = prefix / "drive_c" / "Games" / "Civ3" / "Conquests";
    makeFolder(conquests / "Saves");
    writeFile(conquests / "conquests.biq", rules);
    writeFile(prefix / "system.reg",
              systemReg(Arch::Win64, keySection("Software\\\\Wow6432Node\\\\Infogrames\\\\Conquests",
                                                "\"install_path\"=\"C:\\\\Games\\\\Civ3\\\\Conquests\"\n")));
    return conquests;
}

// Each case runs with a home folder of its own and no WINEPREFIX, unless it
// sets one; both are put back afterwards.
class TempHome : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = makeTemporaryFolder();
        ASSERT_FALSE(m_root.empty());
        makeFolder(home());
        makeFolder(elsewhere());
        m_oldHome = saved("HOME");
        m_oldPrefix = saved("WINEPREFIX");
        setVariable("HOME", home().string());
        unsetVariable("WINEPREFIX");
    }

    void TearDown() override
    {
        restore("HOME", m_oldHome);
        restore("WINEPREFIX", m_oldPrefix);
        // Folders a case made unreadable must be removable again.
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(m_root, fs::directory_options::skip_permission_denied, error);
             !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            if (it->is_directory(error) && !it->is_symlink(error))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
        }
        fs::remove_all(m_root, error);
    }

    fs::path home() const { return m_root / "home"; }
    fs::path elsewhere() const { return m_root / "elsewhere"; } // outside the home folder, like a second disk

    void setWinePrefix(const fs::path &prefix) { setVariable("WINEPREFIX", prefix.string()); }

private:
    static std::optional<std::string> saved(const char *name)
    {
        const char *value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    static void restore(const char *name, const std::optional<std::string> &value)
    {
        if (value)
            setVariable(name, *value);
        else
            unsetVariable(name);
    }

    fs::path m_root;
    std::optional<std::string> m_oldHome;
    std::optional<std::string> m_oldPrefix;
};

} // namespace fake
