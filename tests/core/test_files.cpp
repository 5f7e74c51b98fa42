// Paths and the file system of the core, held against std::filesystem on the
// same system: the program used it until it had to shed its weight, and
// every answer must stay the same.
#include "core/files.h"

#include "support/support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

namespace fs = std::filesystem;

// The reference side: support::standardPath turns a UTF-8 name into the std::filesystem path the
// checks compare against.
fs::path standard(const std::string &name)
{
    return support::standardPath(name);
}

// The other direction: a std::filesystem path is read back through files::Path, so expected
// results are spelled as the core spells them.
std::string coreName(const fs::path &path)
{
    return files::Path(path).string();
}

// Forms every system reads alike, then the ones Windows reads its own way:
// a drive, '\' between components, a colon after a character beyond ASCII.
const std::vector<std::string> Names = {
    "", "a", "/", "//", "///a", "/a", "//a", "a/", "a/b", "a//b", "/a/b/", "/a/b//", "a/b/.", "a/..", ".", "..",
    "...", ".sav", "x.SAV", "x..SAV", "x.", "a.b/c", "a/b.c", "a/.b", "a/b.", "d.d/", "~/x", "game.SAV.bak",
    "C:", "C:\\", "C:/", "C:a", "C:\\a", "C:\\a\\b", "c:/a\\b/", "C:\\\\a", "\\\\server\\share\\x", "\\a",
    "\\\\?\\C:\\x", "a\\b", "C:\\a\\\\b\\", "\xc5\x81:\\x", "\xe5\x81\xa5:x", "\xf0\x9f\x98\x80:x", "x:y:z",
    "\xc5\x81ucja/\xe5\x81\xa5\xe5\xa4\xaa.SAV",
};

// Each name is split by both implementations on the host system. A drive or '\' name is an
// ordinary file name off Windows, and the core must then agree with that reading too.
TEST(FilesPath, TakesPathsApartAsStdFilesystemDoes)
{
    for (const std::string &name : Names) {
        const files::Path path(name);
        const fs::path expected = standard(name);
        EXPECT_EQ(path.fileName().string(), coreName(expected.filename())) << name;
        EXPECT_EQ(path.parentPath().string(), coreName(expected.parent_path())) << name;
        EXPECT_EQ(path.extension().string(), coreName(expected.extension())) << name;
        EXPECT_EQ(path.isAbsolute(), expected.is_absolute()) << name;
    }
}

TEST(FilesPath, JoinsAndComparesAsStdFilesystemDoes)
{
    // Folds either a three-way ordering or compare's int to -1, 0 or 1, since compare promises
    // only the sign.
    const auto sign = [](auto order) { return order < 0 ? -1 : order > 0 ? 1 : 0; };
    for (const std::string &left : Names) {
        // Every ordered pair of names, a name paired with itself included, is joined, ordered and
        // tested for equality.
        for (const std::string &right : Names) {
            const files::Path a(left), b(right);
            EXPECT_EQ((a / b).string(), coreName(standard(left) / standard(right))) << left << " / " << right;
            EXPECT_EQ(sign(a <=> b), sign(standard(left).compare(standard(right)))) << left << " <=> " << right;
            EXPECT_EQ(a == b, standard(left) == standard(right)) << left << " == " << right;
        }
    }
}

TEST(FilesPath, TakesAStdFilesystemPathByItsCoreName)
{
    // Two- and three-byte UTF-8 characters must survive the round trip from std::filesystem into
    // files::Path unchanged.
    const std::string name = "\xc5\x81ucja/\xe5\x81\xa5\xe5\xa4\xaa.SAV";  // Łucja/健太.SAV
    EXPECT_EQ(files::Path(standard(name)).string(), name);
}

class FilesOnDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scratch folder must exist before anything is written into it.
        ASSERT_FALSE(m_scratch.path().empty());
        m_folder = coreName(m_scratch.path());
        // A name no ANSI code page spells: Windows takes it through the wide
        // functions or not at all.
        m_file = m_folder / "\xc5\x81ucja \xe5\x81\xa5\xe5\xa4\xaa.SAV";
        // Twelve bytes, which the size checks below expect.
        write(m_file, "twelve bytes");
        fs::create_directory(standard((m_folder / "sub").string()));
    }

    // Writes through std::ofstream on the reference path, so the fixture's files never depend on
    // the code under test. Binary mode lands the bytes exactly as given.
    static void write(const files::Path &path, const std::string &text)
    {
        std::ofstream(standard(path.string()), std::ios::binary) << text;
    }

    support::ScratchFolder m_scratch;
    files::Path m_folder;
    files::Path m_file;
};

TEST_F(FilesOnDisk, StatusAndSizeAsStdFilesystemGivesThem)
{
    // A file, a folder, a missing name, a name below a file, trailing slashes after a folder and
    // after a file, and the empty path.
    const std::vector<files::Path> paths = {m_file, m_folder / "sub", m_folder / "missing", m_file / "below",
                                            m_folder / "sub/", m_file.string() + "/", ""};
    for (const files::Path &path : paths) {
        std::error_code error, expectedError;
        const files::FileStatus status = files::status(path, error);
        const fs::file_status expected = fs::status(standard(path.string()), expectedError);
        EXPECT_EQ(status.exists(), fs::exists(expected)) << path.string();
        EXPECT_EQ(status.isRegularFile(), fs::is_regular_file(expected)) << path.string();
        EXPECT_EQ(status.isDirectory(), fs::is_directory(expected)) << path.string();
        EXPECT_EQ(status.type == files::FileType::NotFound, expected.type() == fs::file_type::not_found)
            << path.string();
        // Error codes must match exactly, and for sizes so must their messages, so anything shown
        // to a user reads the same.
        EXPECT_EQ(error, expectedError) << path.string();
        if (!error) {
            // Permissions are compared only where status succeeded.
            EXPECT_EQ(status.permissions, unsigned(expected.permissions())) << path.string();
        }

        const std::uintmax_t size = files::fileSize(path, error);
        EXPECT_EQ(size, fs::file_size(standard(path.string()), expectedError)) << path.string();
        EXPECT_EQ(error, expectedError) << path.string();
        EXPECT_EQ(error.message(), expectedError.message()) << path.string();
    }
    std::error_code error;
    // The twelve bytes written in SetUp.
    EXPECT_EQ(files::fileSize(m_file, error), 12u);
}

TEST_F(FilesOnDisk, ModificationTimesAsStdFilesystemGivesThem)
{
    std::error_code error;
    const fs::file_time_type expected = fs::last_write_time(standard(m_file.string()), error);
    ASSERT_FALSE(error);
    // The core gives std::nullopt where the time cannot be read, as the missing name shows,
    // instead of an error code.
    EXPECT_EQ(files::lastWriteTime(m_file), std::optional(expected));
    EXPECT_EQ(files::lastWriteTime(m_folder / "sub"), std::optional(fs::last_write_time(standard((m_folder / "sub").string()))));
    EXPECT_EQ(files::lastWriteTime(m_folder / "missing"), std::nullopt);
}

TEST_F(FilesOnDisk, CanonicalAndAbsolutePaths)
{
    // On Windows ".." goes by name, before the missing folder is looked for.
    const std::vector<files::Path> paths = {m_folder / "sub/../sub/./", m_folder / "sub", m_file,
                                            m_folder / "missing/../sub", m_folder / "missing", m_file / "below", ""};
    for (const files::Path &path : paths) {
        std::error_code error;
        const fs::path expected = fs::canonical(standard(path.string()), error);
        // An empty core path stands for any path std::filesystem could not make canonical.
        EXPECT_EQ(files::canonical(path).string(), error ? "" : coreName(expected)) << path.string();
    }
    EXPECT_EQ(files::canonical(m_folder / "sub/../sub/./"), files::canonical(m_folder / "sub"));
    EXPECT_FALSE(files::canonical(m_file).empty());
    EXPECT_TRUE(files::canonical(m_folder / "missing").empty());

    // A relative name is resolved against the current folder, an absolute path comes back
    // unchanged, and the empty path stays empty.
    EXPECT_EQ(files::absolute("x.SAV").string(), coreName(fs::absolute("x.SAV")));
    EXPECT_EQ(files::absolute(m_file), m_file);
    EXPECT_EQ(files::absolute(""), files::Path());
}

TEST_F(FilesOnDisk, ListsAFolderAsStdFilesystemDoes)
{
    // A file and a folder in sub make a listing of exactly two entries, one of each type.
    write(m_folder / "sub/game.SAV", "C");
    fs::create_directory(standard((m_folder / "sub/Auto").string()));
    std::vector<files::FolderEntry> entries;
    ASSERT_TRUE(files::listFolder(m_folder / "sub", entries));
    std::vector<std::pair<std::string, bool>> listed, expected;
    for (const files::FolderEntry &entry : entries)
        listed.emplace_back(entry.path.string(), entry.type == files::FileType::Directory);
    for (const fs::directory_entry &entry : fs::directory_iterator(standard((m_folder / "sub").string())))
        expected.emplace_back(coreName(entry.path()), entry.is_directory());
    // The core must give the system's own listing order; neither side sorts.
    EXPECT_EQ(listed, expected);  // in the same order
    EXPECT_EQ(listed.size(), 2u);
    EXPECT_TRUE(files::canList(m_folder / "sub"));

    for (const files::Path &notAFolder : {m_file, m_folder / "missing", files::Path()}) {
        // Cleared first, so an empty result proves that a failed listing adds nothing.
        entries.clear();
        EXPECT_FALSE(files::listFolder(notAFolder, entries)) << notAFolder.string();
        EXPECT_TRUE(entries.empty()) << notAFolder.string();
        EXPECT_FALSE(files::canList(notAFolder)) << notAFolder.string();
    }
}

#ifndef _WIN32
TEST_F(FilesOnDisk, ListsWhatALinkNamesAndNothingOfAFolderItMayNotRead)
{
    // A link to a folder, a link to a file and a link to a name that does not exist. Beside them
    // sits a FIFO, which is neither a file nor a folder.
    fs::create_directory_symlink(standard((m_folder / "sub").string()), standard((m_folder / "to-sub").string()));
    fs::create_symlink(standard(m_file.string()), standard((m_folder / "to-file").string()));
    fs::create_symlink(standard((m_folder / "gone").string()), standard((m_folder / "dangling").string()));
    ASSERT_EQ(mkfifo((m_folder / "pipe").string().c_str(), 0600), 0);
    std::vector<files::FolderEntry> entries;
    ASSERT_TRUE(files::listFolder(m_folder, entries));
    for (const files::FolderEntry &entry : entries) {
        std::error_code error;
        const fs::file_status expected = fs::status(standard(entry.path.string()), error);
        // Each entry's type must be what fs::status reports, which follows the link, so the
        // dangling link counts as not found.
        EXPECT_EQ(entry.type == files::FileType::Regular, fs::is_regular_file(expected)) << entry.path.string();
        EXPECT_EQ(entry.type == files::FileType::Directory, fs::is_directory(expected)) << entry.path.string();
        EXPECT_EQ(entry.type == files::FileType::NotFound, expected.type() == fs::file_type::not_found)
            << entry.path.string();
    }
    EXPECT_EQ(entries.size(), 6u);  // the file, sub, the three links and the pipe

    support::openToEveryone(m_scratch.path());
    // Execute-only for everyone: sub can be passed through but not read.
    fs::permissions(standard((m_folder / "sub").string()), fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
    // A privileged process would read sub regardless, so the listing and the canList check run
    // through runUnprivileged. openToEveryone first makes the scratch folder reachable for that
    // run.
    const std::string answer = support::runUnprivileged([&] {
        std::vector<files::FolderEntry> found;
        return std::string(files::listFolder(m_folder / "sub", found) ? "listed" : "refused")
            + (files::canList(m_folder / "sub") ? " listable" : " unlistable");
    });
    EXPECT_EQ(answer, "refused unlistable");
}
#endif

TEST_F(FilesOnDisk, RenamesOverAFileAndSaysWhyItCannot)
{
    const files::Path other = m_folder / "other.SAV";
    write(other, "other");
    std::error_code error;
    // Renaming onto an existing file replaces it, so the file ends up holding "other" and the old
    // name is gone.
    files::rename(other, m_file, error);
    EXPECT_FALSE(error);
    EXPECT_EQ(support::readFile(standard(m_file.string())), support::Bytes({'o', 't', 'h', 'e', 'r'}));
    EXPECT_FALSE(fs::exists(standard(other.string())));

    std::error_code expected;
    // Renaming a missing file must fail with the same error code std::filesystem gives for the
    // same names.
    files::rename(m_folder / "missing", m_folder / "elsewhere", error);
    fs::rename(standard((m_folder / "missing").string()), standard((m_folder / "elsewhere").string()), expected);
    EXPECT_TRUE(error);
    EXPECT_EQ(error, expected);
}

TEST_F(FilesOnDisk, SetsTheWriteBit)
{
    // 0444 must clear the owner's write bit, and 0644 must set it again.
    files::setPermissions(m_file, 0444);
    const fs::perms readOnly = fs::status(standard(m_file.string())).permissions();
    EXPECT_EQ(readOnly & fs::perms::owner_write, fs::perms::none);
    files::setPermissions(m_file, 0644);
    EXPECT_NE(fs::status(standard(m_file.string())).permissions() & fs::perms::owner_write, fs::perms::none);
}

} // namespace
