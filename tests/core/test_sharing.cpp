// The game's files are never locked (Windows): while the core holds a save
// open for reading, the game may still delete it, rename it and write over
// it, with the plain system calls. Run under Wine in the Windows leg of
// scripts/cross-test.sh; POSIX systems never lock a file that is read.
//
// One road stays shut whatever the share mode: renaming another file over a
// save that is open fails on Windows (and in Wine) until the save is closed.
// So a save is held open no longer than one load takes.
#include "core/filenames.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

namespace fs = std::filesystem;
using support::Bytes;

const Bytes Original = [] {
    Bytes bytes(100000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7 + i / 251);
    return bytes;
}();
const Bytes Next = {'C', 'I', 'V', '3', ' ', 'n', 'e', 'x', 't'};

// Writes a whole file the way a Windows program does, through the system.
bool writeWithSystem(const fs::path &path, const Bytes &bytes)
{
    // The share mode the C runtime's fopen(..., "wb") asks for.
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = WriteFile(handle, bytes.data(), DWORD(bytes.size()), &written, nullptr)
        && written == bytes.size();
    return CloseHandle(handle) && ok;
}

TEST(SharedReading, TheGameDeletesRenamesAndWritesOverASaveWeHoldOpen)
{
    struct Case {
        const char *name;
        // What the game does to save, in folder, while it is held open.
        std::function<bool(const fs::path &save, const fs::path &folder)> act;
        // The file the save's name holds once it is closed again, if any.
        const Bytes *after;
        bool readsOn;  // the bytes not yet read are still the original's
    } cases[] = {
        {"deleted", [](const fs::path &save, const fs::path &) { return DeleteFileW(save.c_str()) != 0; },
         nullptr, true},
        {"renamed away", [](const fs::path &save, const fs::path &folder) {
             return MoveFileExW(save.c_str(), (folder / "old.SAV").c_str(), 0) != 0;
         },
         nullptr, true},
        {"written over", [](const fs::path &save, const fs::path &) { return writeWithSystem(save, Next); },
         &Next, false},
        {"written over by the C runtime", [](const fs::path &save, const fs::path &) {
             std::FILE *file = _wfopen(save.c_str(), L"wb");
             if (!file)
                 return false;
             const bool written = std::fwrite(Next.data(), 1, Next.size(), file) == Next.size();
             return std::fclose(file) == 0 && written;
         },
         &Next, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        support::ScratchFolder folder;
        const fs::path save = folder.path() / support::standardPath("AUTOSAVE Łucja.SAV");
        ASSERT_TRUE(support::writeFile(save, Original));

        std::FILE *file = filenames::openFile(filenames::fromPath(save), "rb");
        ASSERT_TRUE(file);
        Bytes read(Original.size() / 2);
        ASSERT_EQ(std::fread(read.data(), 1, read.size(), file), read.size());

        EXPECT_TRUE(c.act(save, folder.path())) << "the game's call failed: error " << GetLastError();

        if (c.readsOn) {
            Bytes rest(Original.size());
            rest.resize(std::fread(rest.data(), 1, rest.size(), file));
            read.insert(read.end(), rest.begin(), rest.end());
            EXPECT_EQ(read, Original);
        }
        std::fclose(file);
        if (c.after)
            EXPECT_EQ(support::readFile(save), *c.after);
        else
            EXPECT_FALSE(fs::exists(save));
    }
}

TEST(SharedReading, AMissingFileIsNamedAsOne)
{
    support::ScratchFolder folder;
    errno = 0;
    EXPECT_EQ(filenames::openFile(filenames::fromPath(folder.path() / "none.SAV"), "rb"), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

} // namespace
