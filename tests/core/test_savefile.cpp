// Opening saves from disk: the four real saves against their walked
// histories, damaged and odd files, and the files a load leaves behind (none
// but the user's own, untouched).
#include "implode_writer.h"
#include "core/filenames.h"
#include "core/savefile.h"
#include "core/scorehistory.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

std::string savePath(const std::string &name)
{
    return filenames::fromPath(support::savePath(name));
}

using support::readFile;

void writeFile(const fs::path &path, const Bytes &bytes)
{
    ASSERT_TRUE(support::writeFile(path, bytes)) << path;
}

// The name the core takes for a path: UTF-8 on Windows.
std::string coreName(const fs::path &path)
{
    return filenames::fromPath(path);
}

std::vector<std::string> listing(const fs::path &folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder))
        names.push_back(coreName(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

using support::ScratchFolder;

#ifdef _WIN32

// Points the system's temporary folder somewhere else for as long as it
// lives. Windows takes it from TMP, then TEMP.
class TmpdirOverride {
public:
    explicit TmpdirOverride(const fs::path &folder)
    {
        for (Variable &variable : m_old) {
            wchar_t old[32768];
            const DWORD length = GetEnvironmentVariableW(variable.name, old, 32768);
            variable.set = length > 0 && length < 32768;
            if (variable.set)
                variable.value = old;
            SetEnvironmentVariableW(variable.name, folder.c_str());
        }
    }
    ~TmpdirOverride()
    {
        for (const Variable &variable : m_old)
            SetEnvironmentVariableW(variable.name, variable.set ? variable.value.c_str() : nullptr);
    }

private:
    struct Variable {
        const wchar_t *name;
        bool set = false;
        std::wstring value;
    };
    Variable m_old[2] = {{L"TMP", false, {}}, {L"TEMP", false, {}}};
};

#else

// Points TMPDIR somewhere else for as long as it lives.
class TmpdirOverride {
public:
    explicit TmpdirOverride(const fs::path &folder)
    {
        if (const char *old = std::getenv("TMPDIR"))
            m_old = old;
        setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TmpdirOverride()
    {
        if (m_old.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", m_old.c_str(), 1);
    }

private:
    std::string m_old;
};

#endif

// What the table held before a load: an earlier curve.
chart::ScoreTable earlierTable()
{
    chart::ScoreTable slots;
    slots.fill(77);
    return slots;
}

// Points TMPDIR at a fresh folder for the test. Every save in these tests is
// loaded under it, and it must be empty again at the end: no temporary file
// outlives a load, whatever the load's outcome.
class PrivateTmpdir : public testing::Test {
protected:
    void TearDown() override
    {
        EXPECT_EQ(listing(m_tmp.path()), std::vector<std::string>{}) << "left in the temporary folder";
    }

    ScratchFolder m_tmp;
    TmpdirOverride m_tmpdir{m_tmp.path()};
};

// Loads as the window does, onto an earlier curve.
chart::ScoreTable loadAsTheWindowDoes(const save::SaveImage &image)
{
    chart::ScoreTable slots = earlierTable();
    if (image.looksLikeSave()) {
        if (const auto section = history::readScoreSection(image.bytes.data(), image.bytes.size()))
            history::fillScoreTable(*section, slots);
    }
    return slots;
}

// A small image with a score-history section of three entries, each listing
// civilization 1 alone with 40, 41 and 42 points.
Bytes smallImage(char first)
{
    Bytes image = {uint8_t(first), 'I', 'V', '3', 'H', 'I', 'S', 'T', 3, 0, 0, 0, 2, 0, 0, 0};
    for (uint8_t turn = 0; turn < 3; ++turn) {
        const uint8_t entry[] = {turn, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0,  // turn, year, one civilization
                                 1, 0, 0, 0, 9, 0, 0, 0, uint8_t(40 + turn), 0, 0, 0, 5, 0, 0, 0};
        image.insert(image.end(), std::begin(entry), std::end(entry));
    }
    return image;
}

// Civilization 1's score by turn, from a walked history.
std::map<int, int32_t> playerScores(const std::string &csvPath)
{
    std::ifstream in(csvPath);
    std::string line;
    std::getline(in, line);  // turn,date,civ_id,power,score,culture
    std::map<int, int32_t> scores;
    while (std::getline(in, line)) {
        std::istringstream row(line);
        std::string turn, date, civ, power, score;
        std::getline(row, turn, ',');
        std::getline(row, date, ',');
        std::getline(row, civ, ',');
        std::getline(row, power, ',');
        std::getline(row, score, ',');
        if (civ == "1")
            scores[std::stoi(turn)] = std::stoi(score);
    }
    return scores;
}

// ---------------------------------------------------------------------------
// The real saves.

using support::RealSave;
using support::RealSaves;

class RealSaveTest : public PrivateTmpdir, public testing::WithParamInterface<RealSave> {};

TEST_P(RealSaveTest, TableHoldsThePlayersScoreTurnByTurn)
{
    const RealSave &save = GetParam();
    const save::SaveImage image = save::openSaveImage(savePath(save.name));
    ASSERT_EQ(image.form, save.compressed ? save::SaveForm::Compressed : save::SaveForm::Plain) << image.error;
    EXPECT_TRUE(image.complete);
    EXPECT_EQ(image.error, "");
    EXPECT_EQ(image.bytes.size(), save.imageSize);
    ASSERT_TRUE(image.looksLikeSave());

    const std::map<int, int32_t> scores = playerScores(savePath(save.history));
    ASSERT_EQ(int(scores.size()), save.entries);
    const chart::ScoreTable slots = loadAsTheWindowDoes(image);
    EXPECT_EQ(slots[0], 77);
    for (int i = 1; i <= chart::Entries; ++i) {
        const int32_t want = i < save.entries ? scores.at(i - 1) : 0;
        ASSERT_EQ(slots[size_t(i)], want) << "slot " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Saves, RealSaveTest, testing::ValuesIn(RealSaves),
                         [](const auto &info) {
                             std::string name(info.param.name);
                             name = name.substr(0, name.find('.'));
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// The player founded the capital late; civilization 2, an AI listed second,
// scored 0, 70, 70, 70, 70, 85 from turn 1. A civilization eliminated at turn
// 98 shortens every later entry; the slots after it are still the player's,
// not the ids, cultures or next-entry bytes a fixed stride would land on
// (752, 886, 912, 1471 for slots 99 to 102).
using RealSaveFigures = PrivateTmpdir;

TEST_F(RealSaveFigures, Cotm162ChartsThePlayerThroughAnElimination)
{
    const chart::ScoreTable slots = loadAsTheWindowDoes(save::openSaveImage(savePath(RealSaves[0].name)));
    EXPECT_EQ(std::vector<int32_t>(slots.begin() + 1, slots.begin() + 9),
              (std::vector<int32_t>{0, 0, 0, 23, 35, 42, 46, 50}));
    EXPECT_EQ(std::vector<int32_t>(slots.begin() + 99, slots.begin() + 103),
              (std::vector<int32_t>{455, 465, 474, 484}));
}

// ---------------------------------------------------------------------------
// Files that are not saves, or cannot be read.


TEST(OpenSaveImage, RefusesWhatItCannotRead)
{
    ScratchFolder scratch;
    const fs::path empty = scratch.path() / "empty.SAV";
    writeFile(empty, {});
    const fs::path huge = scratch.path() / "huge.SAV";
    writeFile(huge, {'C'});
    fs::resize_file(huge, uintmax_t(save::SaveImageCap) + 1);  // sparse: costs no disk

    struct Case {
        fs::path path;
        std::string error;
        save::SaveFault fault;
        std::string text;  // as decompress words it after "SAVE: "
    };
    std::vector<Case> cases = {
        {scratch.path() / "missing.SAV", "No such file or directory", save::SaveFault::Unreadable,
         "cannot be read: No such file or directory"},
        {scratch.path(), "is a directory", save::SaveFault::Folder, "cannot be read: it is a folder"},
        {empty, "empty file", save::SaveFault::Empty, "not a saved game: the file is empty"},
        {huge, "too large", save::SaveFault::TooLarge, "not a saved game: larger than 256 MiB"},
    };
#ifndef _WIN32
    const fs::path pipe = scratch.path() / "pipe.SAV";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // and does not wait for a writer
    cases.push_back({pipe, "not a regular file", save::SaveFault::Unreadable, "cannot be read: not a regular file"});
#endif
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const save::SaveImage image = save::openSaveImage(coreName(c.path));
        EXPECT_EQ(image.form, save::SaveForm::Unreadable);
        EXPECT_EQ(image.error, c.error);
        EXPECT_EQ(image.fault, c.fault);
        EXPECT_EQ(save::saveFailureText(image), c.text);
        EXPECT_TRUE(image.bytes.empty());
        EXPECT_FALSE(image.looksLikeSave());
        EXPECT_EQ(loadAsTheWindowDoes(image), earlierTable());

        // A look ahead finds the same, without reading.
        const save::SaveImage look = save::lookAtSave(c.path.string());
        EXPECT_EQ(look.fault, c.fault);
        EXPECT_EQ(look.error, c.error);
        EXPECT_EQ(save::saveFailureText(look), c.text);
    }
}

TEST(LookAtSave, FindsNothingWrongWithWhatOpenSaveImageWouldRead)
{
    ScratchFolder scratch;
    const fs::path text = scratch.path() / "notes.txt";
    writeFile(text, {'h', 'i'});  // not a save, but readable: the decoder gets it
    const struct {
        std::string path;
        save::SaveForm form;
    } cases[] = {
        {savePath("COTM162_C3C122_01.SAV"), save::SaveForm::Compressed},
        {savePath("unc-test.sav"), save::SaveForm::Plain},
        {text.string(), save::SaveForm::Compressed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const save::SaveImage look = save::lookAtSave(c.path);
        EXPECT_EQ(look.fault, save::SaveFault::None);
        EXPECT_EQ(save::saveFailureText(look), "");
        EXPECT_EQ(look.form, c.form);
        EXPECT_TRUE(look.bytes.empty()) << "nothing is read";
        EXPECT_EQ(look.form, save::openSaveImage(c.path).form);
    }
}

// The cap is the largest image accepted, not the first one refused. The file
// is sparse, so it costs memory for the image but no disk.
TEST(OpenSaveImage, AcceptsAnImageOfExactlyTheCap)
{
    ScratchFolder scratch;
    const fs::path largest = scratch.path() / "largest.SAV";
    writeFile(largest, {'C', 'I', 'V', '3'});
    fs::resize_file(largest, uintmax_t(save::SaveImageCap));
    const save::SaveImage image = save::openSaveImage(coreName(largest));
    EXPECT_EQ(image.form, save::SaveForm::Plain) << image.error;
    EXPECT_TRUE(image.complete);
    EXPECT_EQ(image.fault, save::SaveFault::None);
    EXPECT_EQ(image.bytes.size(), size_t(save::SaveImageCap));
    EXPECT_TRUE(image.looksLikeSave());
}

#ifndef _WIN32
// Root reads every file, so the save is opened by a user who may not.
TEST(OpenSaveImage, RefusesAFileWithoutReadPermission)
{
    ScratchFolder scratch;
    const fs::path locked = scratch.path() / "locked.SAV";
    writeFile(locked, {'C', 'I', 'V', '3'});
    support::openToEveryone(scratch.path());
    fs::permissions(locked, fs::perms::none);
    const std::string seen = support::runUnprivileged([&] {
        const save::SaveImage image = save::openSaveImage(coreName(locked));
        return std::string(image.form == save::SaveForm::Unreadable ? "unreadable" : "read") + "|" + image.error + "|"
            + save::saveFailureText(image) + "|" + save::saveFailureText(save::lookAtSave(locked.string()));
    });
    EXPECT_EQ(seen, "unreadable|Permission denied|cannot be read: Permission denied|cannot be read: Permission denied");
}
#endif

TEST(OpenSaveImage, PlainSaveIsTheFileItself)
{
    ScratchFolder scratch;
    const struct {
        Bytes bytes;
    } cases[] = {{{'C'}}, {{'C', 'I', 'V', '3', 0, 0xFF, 'H', 'I', 'S', 'T'}}};
    for (const auto &c : cases) {
        const fs::path path = scratch.path() / "plain.SAV";
        writeFile(path, c.bytes);
        const save::SaveImage image = save::openSaveImage(coreName(path));
        EXPECT_EQ(image.form, save::SaveForm::Plain);
        EXPECT_TRUE(image.complete);
        EXPECT_EQ(image.fault, save::SaveFault::None);
        EXPECT_EQ(image.bytes, c.bytes);
    }
}

// ---------------------------------------------------------------------------
// Compressed saves, whole and damaged, and the temporary file.

class CompressedLoad : public PrivateTmpdir {
protected:
    save::SaveImage load(const fs::path &path) { return save::openSaveImage(coreName(path)); }
    save::SaveImage load(const Bytes &file)
    {
        const fs::path path = m_files.path() / "game.SAV";
        writeFile(path, file);
        return load(path);
    }

    ScratchFolder m_files;
};

TEST_F(CompressedLoad, WholeSaveGivesTheWholeImage)
{
    const save::SaveImage image = load(fs::path(savePath("COTM163_C3C122_01.SAV")));
    EXPECT_EQ(image.form, save::SaveForm::Compressed);
    EXPECT_TRUE(image.complete);
    EXPECT_EQ(image.fault, save::SaveFault::None);
    EXPECT_EQ(save::saveFailureText(image), "");
    EXPECT_EQ(image.bytes.size(), 2951003u);
}

// A save cut short keeps what the decoder wrote before the cut: the same
// bytes as the start of the whole image.
TEST_F(CompressedLoad, TruncatedSaveGivesThePartDecoded)
{
    const Bytes file = readFile(savePath("COTM162_C3C122_01.SAV"));
    const save::SaveImage whole = load(Bytes(file));
    ASSERT_TRUE(whole.complete);

    const save::SaveImage part = load(Bytes(file.begin(), file.begin() + 100000));
    EXPECT_EQ(part.form, save::SaveForm::Compressed);
    EXPECT_FALSE(part.complete);
    EXPECT_EQ(part.fault, save::SaveFault::Decoder);
    EXPECT_EQ(part.error, "truncated stream: the file ends before the end code");
    EXPECT_EQ(save::saveFailureText(part), part.error);
    ASSERT_GT(part.bytes.size(), 0u);
    ASSERT_LT(part.bytes.size(), whole.bytes.size());
    EXPECT_TRUE(std::equal(part.bytes.begin(), part.bytes.end(), whole.bytes.begin()));
    // The history lies near the end, beyond what was decoded.
    EXPECT_EQ(loadAsTheWindowDoes(part), earlierTable());
}

TEST_F(CompressedLoad, RejectedStreamGivesNothing)
{
    const Bytes cases[] = {
        {0x01, 0x06, 0x12, 0x34},  // coded literals
        {0x00, 0x07, 0x12, 0x34},  // dictionary too large
        {0x00},                    // header cut short
    };
    for (const Bytes &file : cases) {
        const save::SaveImage image = load(file);
        EXPECT_EQ(image.form, save::SaveForm::Compressed);
        EXPECT_FALSE(image.complete);
        EXPECT_NE(image.error, "");
        EXPECT_TRUE(image.bytes.empty());
    }
}

// Only a decoded image that begins with "C" is searched: the same section
// behind another first byte leaves the table as it was.
TEST_F(CompressedLoad, ImageNotBeginningWithCLeavesTheTableAlone)
{
    const save::SaveImage save = load(implodeImage(smallImage('C')));
    ASSERT_TRUE(save.complete) << save.error;
    EXPECT_EQ(save.bytes, smallImage('C'));
    chart::ScoreTable want{};
    want[1] = 40;
    want[2] = 41;
    want[0] = 77;
    EXPECT_EQ(loadAsTheWindowDoes(save), want);

    const save::SaveImage other = load(implodeImage(smallImage('D')));
    EXPECT_EQ(other.form, save::SaveForm::Compressed);
    ASSERT_TRUE(other.complete) << other.error;
    EXPECT_EQ(other.bytes, smallImage('D'));
    EXPECT_FALSE(other.looksLikeSave());
    EXPECT_EQ(loadAsTheWindowDoes(other), earlierTable());
}

TEST_F(CompressedLoad, PlainLoadsAndRefusalsNeedNoTemporaryFile)
{
    EXPECT_EQ(load(fs::path(savePath("unc-test.sav"))).form, save::SaveForm::Plain);
    EXPECT_EQ(load(m_files.path() / "missing.SAV").form, save::SaveForm::Unreadable);
    EXPECT_EQ(load(m_files.path()).form, save::SaveForm::Unreadable);
}

// The temporary file goes where TMPDIR says, and nowhere else. A TMPDIR in
// which no file can be made (a folder that is not there, a file) fails the
// load of a compressed save, naming that folder and why, and not the save:
// nothing of the save is used. A plain save still loads.
using TemporaryFile = PrivateTmpdir;

TEST_F(TemporaryFile, FollowsTmpdirAndNamesItWhenNoFileCanBeMadeThere)
{
    const fs::path file = m_tmp.path() / "a file";
    writeFile(file, {'x'});
    const std::string save = savePath("COTM163_C3C122_01.SAV");
    const struct {
        fs::path tmpdir;
        const char *reason;  // the C library's, where it is known on every system
    } cases[] = {
        {m_tmp.path() / "gone", "No such file or directory"},
        {file, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tmpdir);
        TmpdirOverride tmpdir(c.tmpdir);
        const save::SaveImage compressed = save::openSaveImage(save);
        EXPECT_EQ(compressed.form, save::SaveForm::Unreadable);
        EXPECT_EQ(compressed.fault, save::SaveFault::TempFile);
        EXPECT_FALSE(compressed.complete);
        EXPECT_TRUE(compressed.bytes.empty());
        // The folder as the system gave it: on Windows with a separator at
        // its end, which names the same folder.
        fs::path folder = fs::path(compressed.tempFolder);
        if (!folder.has_filename())
            folder = folder.parent_path();
        EXPECT_EQ(folder.lexically_normal(), c.tmpdir.lexically_normal());
        EXPECT_EQ(save::failedFile(compressed, save), compressed.tempFolder);
        const std::string text = "cannot make a temporary file to decompress " + save + " into: ";
        EXPECT_EQ(compressed.error.substr(0, text.size()), text);
        if (c.reason) {
            EXPECT_EQ(compressed.error, text + c.reason);
        }
#ifndef _WIN32
        else {
            EXPECT_EQ(compressed.error, text + "Not a directory");
        }
#endif
        EXPECT_EQ(save::saveFailureText(compressed), compressed.error);
        EXPECT_EQ(save::openSaveImage(savePath("unc-test.sav")).form, save::SaveForm::Plain);
    }
    // Any other failure is the save's own.
    const save::SaveImage missing = save::openSaveImage(coreName(m_tmp.path() / "missing.SAV"));
    EXPECT_EQ(save::failedFile(missing, "missing.SAV"), "missing.SAV");
    fs::remove(file);
}

#ifndef _WIN32
// A disk that fills while the image is written: the file size limit stops
// the writes as a full disk does, the signal it would raise ignored. The
// save is whole, and the failure names the temporary folder.
TEST_F(TemporaryFile, ADiskThatFillsNamesTheTemporaryFolder)
{
    const std::string save = savePath("COTM163_C3C122_01.SAV");
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    for (const rlim_t limit : {rlim_t(0), rlim_t(4096), rlim_t(2951002)}) {
        SCOPED_TRACE(limit);
        rlimit small = old;
        small.rlim_cur = limit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const save::SaveImage image = save::openSaveImage(save);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
        EXPECT_EQ(image.form, save::SaveForm::Unreadable);
        EXPECT_EQ(image.fault, save::SaveFault::TempFile);
        EXPECT_TRUE(image.bytes.empty());
        EXPECT_EQ(image.tempFolder, coreName(m_tmp.path()));
        EXPECT_EQ(image.error, "cannot write the temporary file to decompress " + save + " into: File too large");
        EXPECT_EQ(save::failedFile(image, save), coreName(m_tmp.path()));
    }
    std::signal(SIGXFSZ, oldSignal);
    // One byte more holds the image.
    rlimit enough = old;
    enough.rlim_cur = 2951003;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &enough), 0);
    const save::SaveImage whole = save::openSaveImage(save);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    EXPECT_TRUE(whole.complete) << whole.error;
    EXPECT_EQ(whole.bytes.size(), 2951003u);
}
#endif

// A "temp.dat" of the user's, in the folder the program runs in and next to
// the save, is left byte for byte as it was, and no other file appears there.
TEST_F(TemporaryFile, LeavesTheUsersTempDatAlone)
{
    ScratchFolder work;
    const Bytes notes = {'m', 'y', ' ', 'n', 'o', 't', 'e', 's', '\n', 0, 0xFF};
    writeFile(work.path() / "temp.dat", notes);
    const Bytes save = readFile(savePath("COTM163_C3C122_01.SAV"));
    writeFile(work.path() / "game.SAV", save);
    writeFile(work.path() / "cut.SAV", Bytes(save.begin(), save.begin() + 5000));

    const fs::path before = fs::current_path();
    fs::current_path(work.path());
    const save::SaveImage whole = save::openSaveImage("game.SAV");
    const save::SaveImage cut = save::openSaveImage("cut.SAV");
    fs::current_path(before);

    EXPECT_TRUE(whole.complete);
    EXPECT_FALSE(cut.complete);
    EXPECT_EQ(readFile(work.path() / "temp.dat"), notes);
    EXPECT_EQ(readFile(work.path() / "game.SAV"), save);
    EXPECT_EQ(listing(work.path()), (std::vector<std::string>{"cut.SAV", "game.SAV", "temp.dat"}));
}

// A user's profile folder, and so the temporary folder in it, and the save
// folder may have spaces and letters of any script in their names: a save
// there loads, and no temporary file stays behind. (On Windows the ANSI code
// page could spell none of these names but the first few letters.)
TEST_F(TemporaryFile, NamesWithSpacesAndLettersBeyondAsciiWork)
{
    const fs::path profile = m_tmp.path() / fs::path(u8"Temp of Łucja 健太");
    fs::create_directory(profile);
    ScratchFolder work;
    const fs::path folder = work.path() / fs::path(u8"Saves ü Ωμέγα 健太");
    fs::create_directory(folder);
    const std::u8string compressedName = u8"Game Łódź 1.SAV";
    const std::u8string plainName = u8"Plain é.SAV";
    fs::copy_file(savePath("COTM163_C3C122_01.SAV"), folder / fs::path(compressedName));
    fs::copy_file(savePath("unc-test.sav"), folder / fs::path(plainName));

    {
        TmpdirOverride tmpdir(profile);
        const save::SaveImage compressed = save::openSaveImage(coreName(folder / fs::path(compressedName)));
        EXPECT_EQ(compressed.form, save::SaveForm::Compressed);
        EXPECT_TRUE(compressed.complete) << compressed.error;
        EXPECT_EQ(compressed.bytes.size(), 2951003u);
        const save::SaveImage plain = save::openSaveImage(coreName(folder / fs::path(plainName)));
        EXPECT_EQ(plain.form, save::SaveForm::Plain) << plain.error;
        EXPECT_EQ(plain.bytes.size(), 914641u);
    }
    EXPECT_EQ(listing(profile), std::vector<std::string>{}) << "left in the temporary folder";
    EXPECT_EQ(listing(folder), (std::vector<std::string>{coreName(fs::path(compressedName)),
                                                         coreName(fs::path(plainName))}));
    fs::remove(profile);
}

#ifdef _WIN32
// The temporary file is created with CREATE_NEW: files that already bear its
// names, left behind by an earlier process of the same number or put there by
// anyone, are skipped and left byte for byte as they were.
TEST_F(TemporaryFile, SkipsNamesThatAreTaken)
{
    const Bytes planted = {'n', 'o', 't', ' ', 'y', 'o', 'u', 'r', 's'};
    std::vector<std::string> names;
    for (int attempt = 0; attempt < 3; ++attempt) {
        names.push_back("vantorel-" + std::to_string(GetCurrentProcessId()) + "-" +
                        std::to_string(attempt) + ".tmp");
        writeFile(m_tmp.path() / names.back(), planted);
    }

    const save::SaveImage image = save::openSaveImage(savePath("COTM163_C3C122_01.SAV"));
    EXPECT_TRUE(image.complete) << image.error;
    EXPECT_EQ(image.bytes.size(), 2951003u);

    EXPECT_EQ(listing(m_tmp.path()), names);
    for (const std::string &name : names) {
        EXPECT_EQ(readFile(m_tmp.path() / name), planted) << name;
        fs::remove(m_tmp.path() / name);
    }
}
#endif

// readWholeFile, which the Wine registry files and Steam's library list are
// read through: the cap itself is still read, one byte more is refused, and
// so is a file that is not there.
TEST(ReadWholeFile, ReadsUpToTheCapAndNoMore)
{
    support::ScratchFolder folder;
    const fs::path file = folder.path() / support::standardPath("list Łucja.vdf");
    const struct {
        const char *name;
        size_t size;
        uintmax_t cap;
        bool read;
    } Cases[] = {
        {"empty", 0, 0, true},
        {"at the cap", 5, 5, true},
        {"one past the cap", 6, 5, false},
        {"beyond one block", 200000, 200000, true},
        {"one past the cap, beyond one block", 200001, 200000, false},
    };
    for (const auto &c : Cases) {
        support::Bytes bytes(c.size);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(i * 7);
        ASSERT_TRUE(support::writeFile(file, bytes)) << c.name;
        const std::optional<std::string> text = filenames::readWholeFile(filenames::fromPath(file), c.cap);
        ASSERT_EQ(text.has_value(), c.read) << c.name;
        if (text) {
            EXPECT_TRUE(std::equal(text->begin(), text->end(), bytes.begin(), bytes.end(),
                                   [](char a, uint8_t b) { return uint8_t(a) == b; }))
                << c.name;
        }
    }
    EXPECT_FALSE(filenames::readWholeFile(filenames::fromPath(folder.path() / "none.vdf"), 100));
}

} // namespace
