// Following the game in progress: a folder of the test's own into which the
// tests write copies of the real saves, as the game would, with the times
// set by hand, and poll after each step.
#include "core/filenames.h"
#include "core/follow.h"
#include "core/savefile.h"
#include "core/scorehistory.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using support::Bytes;
using support::ScratchFolder;

// Three real saves: two plain ones whose histories differ in length, so their score tables tell
// them apart, and one compressed, so a poll's result shows both which file was read and in which
// form.
const char *const Plain = "unc-test.sav";                 // 259 entries
const char *const PlainLater = "space-race-victory.SAV";  // 434 entries
const char *const Compressed = "COTM162_C3C122_01.SAV";   // 239 entries

// Reads each named save from the test data at most once per run and keeps it in a static map. The
// references stay valid because std::map never moves its elements. An empty file would be read
// again on every call, since emptiness is what marks a name as not yet read.
const Bytes &realSave(const std::string &name)
{
    static std::map<std::string, Bytes> saves;
    Bytes &bytes = saves[name];
    if (bytes.empty())
        bytes = support::readFile(support::savePath(name));
    return bytes;
}

// The table a load takes from the save, to tell which save was handed over.
chart::ScoreTable tableOf(const std::string &name)
{
    // Converts the test path with filenames::fromPath before opening the file. value() throws when
    // the save yields no table, which fails the calling test instead of comparing against an empty
    // table.
    const save::SaveImage image = save::openSaveImage(filenames::fromPath(support::savePath(name)));
    return history::scoreTableOf(image.bytes.data(), image.bytes.size()).value();
}

// An hour ago to the second, so that no time the tests set is too recent to
// be trusted, and whole seconds so that any file system keeps them.
const fs::file_time_type Base =
    std::chrono::floor<std::chrono::seconds>(fs::file_time_type::clock::now()) - 1h;

// Sets a file's or a folder's modification time.
void setModified(const fs::path &path, fs::file_time_type time)
{
#ifdef _WIN32
    // The C runtime sets no folder's time; the system does.
    const HANDLE handle = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    // ASSERT here returns from setModified alone. The calling test carries on, already marked
    // failed, with the time left unset.
    ASSERT_NE(handle, INVALID_HANDLE_VALUE) << path;
    using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;
    // SetFileTime counts 100-nanosecond ticks. So the time is floored to whole seconds, moved from
    // the file clock to the system clock, and counted in those ticks since 1970.
    const auto since1970 = std::chrono::duration_cast<Ticks>(
        std::chrono::file_clock::to_sys(std::chrono::floor<std::chrono::seconds>(time)).time_since_epoch());
    // The constant moves the count from 1970 to the point FILETIME counts from, before the count
    // is split into halves.
    const uint64_t ticks = uint64_t(since1970.count() + 116444736000000000);
    // FILETIME keeps the 64-bit count as a low and a high 32-bit half.
    FILETIME written{DWORD(ticks), DWORD(ticks >> 32)};
    // Creation and access times are passed as null and left as they are; only the last-write time
    // changes.
    const bool set = SetFileTime(handle, nullptr, nullptr, &written);
    // The handle is closed before the assertion, so a failed set does not leave it open.
    CloseHandle(handle);
    ASSERT_TRUE(set) << path;
#else
    // The error_code overload reports a failure through the assertion, with the system's message,
    // instead of throwing out of the test.
    std::error_code ec;
    fs::last_write_time(path, time, ec);
    ASSERT_FALSE(ec) << path << ": " << ec.message();
#endif
}

// The followed folder, and the game writing into it.
class Following : public ::testing::Test {
protected:
    // The fixture's own scratch folder, which lives as long as the test does.
    const fs::path &folder() const { return m_folder.path(); }

    // Writes bytes to name in the folder, written at the given time, and
    // puts the folder's own time back to an hour ago (it changes with every
    // new file): a test that wants the folder's change seen sets it itself.
    void write(const std::string &name, const Bytes &bytes, fs::file_time_type time,
               std::optional<fs::file_time_type> folderTime = Base)
    {
        // A failed write returns from write alone, so no time is set on a file that is not there.
        ASSERT_TRUE(support::writeFile(folder() / name, bytes)) << name;
        setModified(folder() / name, time);
        // Putting the folder's time back after each new file makes the folder look unchanged to
        // the follower, unless the test passes a later time. Passing nullopt, as append does,
        // leaves the time as the write left it.
        if (folderTime)
            setModified(folder(), *folderTime);
    }
    void append(const std::string &name, const Bytes &bytes, fs::file_time_type time)
    {
        // Rewrites the whole file with the new bytes on the end and sets only the file's time. The
        // size changes while the time can stay the same, which
        // ASaveThatGrowsFromPollToPollIsNotRead needs.
        Bytes whole = support::readFile(folder() / name);
        whole.insert(whole.end(), bytes.begin(), bytes.end());
        write(name, whole, time, std::nullopt);
    }

    // The file name of what one poll hands over, or "" for nothing.
    std::string poll(follow::Follower &follower)
    {
        // A poll that hands over nothing maps to "", so a test can compare any poll with a file
        // name in one line.
        const std::optional<follow::FollowedSave> save = follower.poll();
        return save ? filenames::fromPath(save->path.fileName()) : "";
    }

    // Fresh for each test, so no files or times carry over from one test to the next.
    ScratchFolder m_folder;
};

TEST_F(Following, ChartsTheNewestSaveOnceItHasHeldStillForOnePoll)
{
    // Both saves and the folder's later time are in place before the follower exists, so its first
    // poll is its first look at them.
    write("older.SAV", realSave(Plain), Base + 10s);
    write("newer.SAV", realSave(PlainLater), Base + 20s, Base + 20s);
    follow::Follower follower({folder()});

    // One sighting is not enough. The save must show the same size and time on a second poll
    // before it is read, so the first poll reads nothing.
    EXPECT_EQ(poll(follower), "") << "seen once: not yet known to be whole";
    EXPECT_EQ(follower.work().reads, 0);
    // On the second poll newer.SAV is unchanged, so it is read, and its path, form, size and table
    // are handed over.
    const std::optional<follow::FollowedSave> save = follower.poll();
    ASSERT_TRUE(save);
    EXPECT_EQ(save->path, folder() / "newer.SAV");
    EXPECT_EQ(save->form, save::SaveForm::Plain);
    EXPECT_EQ(save->stamp.size, realSave(PlainLater).size());
    EXPECT_EQ(save->table, tableOf(PlainLater));
    // charted() holds what the last successful poll handed over.
    EXPECT_EQ(follower.charted(), save);
    // With the folder and the charted file unchanged, a third poll hands over nothing and reads
    // nothing more, so reads stays at one.
    EXPECT_EQ(poll(follower), "") << "nothing new";
    EXPECT_EQ(follower.work().reads, 1);
}

// Names are compared by byte value. With equal times, 'B' (0x42) comes before 'a' (0x61), so upper
// case sorts first.
TEST_F(Following, TheNewestIsTheLatestSaveOfAnyCaseAndTiesGoToTheFirstName)
{
    // One file to create in a case. save false writes three bytes that are no save, under names
    // the follower must not take as saves.
    struct File {
        const char *name;
        int second;  // written at Base + second
        bool save = true;
    };
    struct Case {
        const char *name;
        std::vector<File> files;
        const char *expected;
    } cases[] = {
        {"later wins", {{"A.SAV", 10}, {"B.SAV", 20}, {"C.SAV", 15}}, "B.SAV"},
        {"lower case", {{"A.SAV", 10}, {"autosave.sav", 20}}, "autosave.sav"},
        {"mixed case", {{"A.SAV", 10}, {"Game.Sav", 20}}, "Game.Sav"},
        {"one moment: the name that sorts first", {{"b.SAV", 20}, {"a.SAV", 20}, {"c.SAV", 20}}, "a.SAV"},
        {"upper case sorts before lower", {{"a.SAV", 20}, {"B.SAV", 20}}, "B.SAV"},
        {"other files are not saves",
         {{"A.SAV", 10}, {"notes.txt", 30, false}, {"B.SAVE", 30, false}, {"SAV", 30, false}, {"C.SAV.bak", 30, false}},
         "A.SAV"},
    };
    // Each case gets its own scratch folder, so no case sees another's files. Folder times are not
    // set, because the follower is made only after every file is in place.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        for (const File &file : c.files) {
            ASSERT_TRUE(support::writeFile(scratch.path() / file.name,
                                           file.save ? realSave(Plain) : Bytes{'C', 'I', 'V'}));
            setModified(scratch.path() / file.name, Base + std::chrono::seconds(file.second));
        }
        follow::Follower follower({scratch.path()});
        // The first poll only notes the newest save; the second names it.
        EXPECT_EQ(poll(follower), "");
        EXPECT_EQ(poll(follower), c.expected);
    }
}

TEST_F(Following, AFolderNamedLikeASaveIsNoSave)
{
    // B.SAV is a folder with a later time than A.SAV. The follower must pass it over, though its
    // name and time would make it the newest.
    write("A.SAV", realSave(Plain), Base + 10s);
    fs::create_directory(folder() / "B.SAV");
    setModified(folder() / "B.SAV", Base + 20s);
    setModified(folder(), Base);
    follow::Follower follower({folder()});
    // The first poll's result is ignored: it only notes the candidate.
    poll(follower);
    EXPECT_EQ(poll(follower), "A.SAV");
}

TEST_F(Following, ANewerSaveIsChartedInTurnAndAnOlderOneNever)
{
    // 1.SAV is charted first, so the later steps are measured against it.
    write("1.SAV", realSave(Plain), Base + 10s);
    follow::Follower follower({folder()});
    poll(follower);
    ASSERT_EQ(poll(follower), "1.SAV");

    // 2.SAV is newer and the folder's time moves with it, so the folder is listed again. As
    // always, the new save is read on the second poll.
    write("2.SAV", realSave(Compressed), Base + 20s, Base + 20s);
    EXPECT_EQ(poll(follower), "");
    const std::optional<follow::FollowedSave> save = follower.poll();
    ASSERT_TRUE(save);
    EXPECT_EQ(save->path.fileName(), "2.SAV");
    EXPECT_EQ(save->form, save::SaveForm::Compressed);
    EXPECT_EQ(save->table, tableOf(Compressed));

    // Copied in with its old time kept: not what the game just wrote.
    write("0.SAV", realSave(PlainLater), Base + 5s, Base + 30s);
    // Three polls are more than a new save needs to be handed over, so this shows that 0.SAV,
    // older than the charted save, is never taken.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(poll(follower), "");
    EXPECT_EQ(follower.charted()->path.fileName(), "2.SAV");

    // The one shown deleted: the one before it is no news.
    fs::remove(folder() / "2.SAV");
    // The folder's time moves, so the folder is listed again. The newest save left, 1.SAV, is
    // older than the charted 2.SAV.
    setModified(folder(), Base + 40s);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(poll(follower), "");
    // The chart keeps the deleted save's record rather than falling back to an older one.
    EXPECT_EQ(follower.charted()->path.fileName(), "2.SAV");
}

TEST_F(Following, TheChartedSaveRewrittenInPlaceIsChartedAgain)
{
    struct Case {
        const char *name;
        const char *rewrite;
        std::chrono::seconds later;  // its new time after the old one
    } cases[] = {
        {"a later turn, a later time", PlainLater, 60s},
        // Where the clock keeps whole seconds, a rewrite within the second
        // shows in the size alone.
        {"a later turn within the same second", PlainLater, 0s},
        {"compressed now", Compressed, 60s},
    };
    // Each case starts a new follower on a new folder, with Plain charted.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        ASSERT_TRUE(support::writeFile(scratch.path() / "AUTOSAVE.SAV", realSave(Plain)));
        setModified(scratch.path() / "AUTOSAVE.SAV", Base + 10s);
        setModified(scratch.path(), Base);
        follow::Follower follower({scratch.path()});
        poll(follower);
        ASSERT_EQ(poll(follower), "AUTOSAVE.SAV");

        // Written over where it lies: the folder's time stays as it was.
        ASSERT_TRUE(support::writeFile(scratch.path() / "AUTOSAVE.SAV", realSave(c.rewrite)));
        // With a later of 0s the time stays the same. The rewrite must then be noticed by its
        // size, which differs from Plain's.
        setModified(scratch.path() / "AUTOSAVE.SAV", Base + 10s + c.later);
        // The folder's time goes back to Base, so nothing in the folder seems to have changed.
        setModified(scratch.path(), Base);
        // Counting listings before and after shows the charted file was rechecked without listing
        // the folder.
        const int listings = follower.work().listings;
        EXPECT_EQ(poll(follower), "");
        const std::optional<follow::FollowedSave> save = follower.poll();
        ASSERT_TRUE(save);
        EXPECT_EQ(save->table, tableOf(c.rewrite));
        EXPECT_EQ(follower.work().listings, listings) << "found without listing the folder";
    }
}

TEST_F(Following, ASaveWrittenInTwoHalvesIsChartedOnlyWhole)
{
    struct Case {
        const char *name;
        const char *save;
        size_t firstHalf;  // bytes written before the pause
    } cases[] = {
        {"plain, cut before its score section", Plain, 457000},
        {"plain, cut inside its score section", Plain, 854649 + 2000},
        {"compressed, cut in half", Compressed, 289388 / 2},
        {"compressed, one byte short", Compressed, 289388 - 1},
    };
    // Each case writes only the first firstHalf bytes, lets several polls pass, then writes the
    // whole save.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        const Bytes &whole = realSave(c.save);
        // A cut at or past the end would be the whole save and would test nothing.
        ASSERT_LT(c.firstHalf, whole.size());
        ASSERT_TRUE(support::writeFile(scratch.path() / "AUTOSAVE.SAV",
                                       Bytes(whole.begin(), whole.begin() + long(c.firstHalf))));
        // No folder time is set here: the follower is made after the write, so its first poll
        // lists the folder anyway.
        setModified(scratch.path() / "AUTOSAVE.SAV", Base + 10s);
        follow::Follower follower({scratch.path()});

        // The pause outlasts a poll: the half holds still, is read, and is
        // found cut short. No poll reports it, and it is not read again
        // while it stays as it is.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(poll(follower), "");
        // Four polls make exactly one read. The half held still, was read once and failed, and is
        // not read again while it stays unchanged.
        EXPECT_FALSE(follower.charted());
        EXPECT_EQ(follower.work().reads, 1);

        ASSERT_TRUE(support::writeFile(scratch.path() / "AUTOSAVE.SAV", whole));
        // The whole save is written with a later time, so its stamp differs from the half's.
        setModified(scratch.path() / "AUTOSAVE.SAV", Base + 12s);
        // The whole save is seen once, then read on the next poll.
        EXPECT_EQ(poll(follower), "");
        const std::optional<follow::FollowedSave> save = follower.poll();
        ASSERT_TRUE(save);
        EXPECT_EQ(save->table, tableOf(c.save));
    }
}

TEST_F(Following, ASaveThatGrowsFromPollToPollIsNotRead)
{
    const Bytes &whole = realSave(Compressed);
    // Integer division: the last append takes everything from 2*third to the end, remainder
    // included.
    const size_t third = whole.size() / 3;
    write("AUTOSAVE.SAV", Bytes(whole.begin(), whole.begin() + long(third)), Base + 10s);
    follow::Follower follower({folder()});
    EXPECT_EQ(poll(follower), "");
    // The middle third keeps the time Base+10s, so only the size shows the change between these
    // polls.
    append("AUTOSAVE.SAV", Bytes(whole.begin() + long(third), whole.begin() + long(2 * third)),
           Base + 10s);
    // The size differs from what the last poll saw, so the file has not held still and is not
    // read.
    EXPECT_EQ(poll(follower), "");
    append("AUTOSAVE.SAV", Bytes(whole.begin() + long(2 * third), whole.end()), Base + 11s);
    EXPECT_EQ(poll(follower), "");
    // The file changed between each of these three polls, so nothing has been read yet.
    EXPECT_EQ(follower.work().reads, 0);
    // Nothing changed since the third poll, so this one reads the file and hands it over.
    EXPECT_EQ(poll(follower), "AUTOSAVE.SAV");
}

TEST_F(Following, ASaveThatNeverReadsWholeIsReadOnceAndTheChartStays)
{
    // 1.SAV is charted first, so each bad 2.SAV must leave it in place.
    write("1.SAV", realSave(Plain), Base + 10s);
    follow::Follower follower({folder()});
    poll(follower);
    ASSERT_EQ(poll(follower), "1.SAV");

    struct Case {
        const char *name;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"not a save", {'h', 'e', 'l', 'l', 'o'}},
        {"plain, no score section", {'C', 'I', 'V', '3', 0, 0, 0, 0}},
        {"a compressed header and nothing after", {0, 6}},
    };
    // Each case's 2.SAV gets a time one second later than the last, so each rewrite counts as a
    // change.
    int second = 20;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The folder's time stays at Base+20s from the first case on.
        write("2.SAV", c.bytes, Base + std::chrono::seconds(second++), Base + 20s);
        // Exactly one read over four polls: a newer file that fails to read is not tried again
        // while its stamp stays the same.
        const int reads = follower.work().reads;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(poll(follower), "");
        EXPECT_EQ(follower.work().reads, reads + 1);
        EXPECT_EQ(follower.charted()->path.fileName(), "1.SAV");
    }
    // A readable save under the same name, with a still later time, is charted in the usual two
    // polls.
    write("2.SAV", realSave(PlainLater), Base + 40s, Base + 20s);
    poll(follower);
    EXPECT_EQ(poll(follower), "2.SAV");
}

TEST_F(Following, AnEmptyFolderReportsNothingUntilASaveComes)
{
    // A follower on an empty folder has nothing to report and nothing charted.
    follow::Follower follower({folder()});
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(poll(follower), "");
    EXPECT_FALSE(follower.charted());
    // The folder's time moves with the first save, so the folder is listed and the save found.
    write("AUTOSAVE.SAV", realSave(Plain), Base + 10s, Base + 10s);
    EXPECT_EQ(poll(follower), "");
    EXPECT_EQ(poll(follower), "AUTOSAVE.SAV");
}

TEST_F(Following, AFolderThatVanishesHoldsNoSavesUntilItIsBack)
{
    // The followed folder is a subfolder, so it can be removed and made again.
    const fs::path game = folder() / "Saves";
    fs::create_directory(game);
    ASSERT_TRUE(support::writeFile(game / "1.SAV", realSave(Plain)));
    setModified(game / "1.SAV", Base + 10s);
    setModified(game, Base);
    // The second folder never exists. The follower is given it anyway and must carry on with the
    // one that does.
    follow::Follower follower({game, folder() / "never there"});
    poll(follower);
    ASSERT_EQ(poll(follower), "1.SAV");

    // The whole followed folder goes, saves and all.
    fs::remove_all(game);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(poll(follower), "");
    // The chart keeps the save whose folder vanished.
    EXPECT_EQ(follower.charted()->path.fileName(), "1.SAV");

    // Back with its old save alone: nothing newer than what is shown.
    fs::create_directory(game);
    // 1.SAV comes back with its old time. The folder's time is later, so it is listed, but its
    // newest save is the one already charted.
    ASSERT_TRUE(support::writeFile(game / "1.SAV", realSave(Plain)));
    setModified(game / "1.SAV", Base + 10s);
    setModified(game, Base + 30s);
    EXPECT_EQ(poll(follower), "");
    EXPECT_EQ(poll(follower), "");

    // A newer 2.SAV, with the folder's time moved, is charted after the usual two polls.
    ASSERT_TRUE(support::writeFile(game / "2.SAV", realSave(PlainLater)));
    setModified(game / "2.SAV", Base + 40s);
    setModified(game, Base + 40s);
    EXPECT_EQ(poll(follower), "");
    EXPECT_EQ(poll(follower), "2.SAV");
}

TEST_F(Following, TheNewestOfSeveralFoldersIsCharted)
{
    const fs::path saves = folder() / "Saves";
    const fs::path autosaves = folder() / "Auto";
    fs::create_directory(saves);
    fs::create_directory(autosaves);
    // Writes a save and gives both the save and its folder the same time, so the folder's change
    // is visible.
    const auto put = [](const fs::path &dir, const char *name, const char *save, fs::file_time_type time) {
        ASSERT_TRUE(support::writeFile(dir / name, realSave(save)));
        setModified(dir / name, time);
        setModified(dir, time);
    };
    put(saves, "mine.SAV", Plain, Base + 10s);
    put(autosaves, "AUTOSAVE 1.SAV", Compressed, Base + 20s);
    follow::Follower follower({saves, autosaves});
    poll(follower);
    // The newest save across both folders wins: the autosave at 20s beats mine.SAV at 10s.
    EXPECT_EQ(poll(follower), "AUTOSAVE 1.SAV");
    put(saves, "mine 2.SAV", PlainLater, Base + 30s);
    poll(follower);
    // A later save in the first folder takes over at 30s.
    EXPECT_EQ(poll(follower), "mine 2.SAV");
}

TEST_F(Following, AnIdlePollNeitherListsNorReads)
{
    // Twenty one-byte files with save names, timed at Base+0s to Base+19s, all older than
    // newest.SAV.
    for (int i = 0; i < 20; ++i)
        write("old " + std::to_string(i) + ".SAV", {'C'}, Base + std::chrono::seconds(i));
    write("newest.SAV", realSave(Plain), Base + 30s);
    follow::Follower follower({folder()});
    poll(follower);
    ASSERT_EQ(poll(follower), "newest.SAV");
    const follow::Follower::Work before = follower.work();
    // The whole setup cost one listing.
    EXPECT_EQ(before.listings, 1);
    // Ten idle polls add no listing and no read.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(poll(follower), "");
    EXPECT_EQ(follower.work().listings, before.listings);
    EXPECT_EQ(follower.work().reads, before.reads);

    // A file made in the folder changes its time: listed once, and no more.
    write("notes.txt", {'x'}, Base + 40s, Base + 40s);
    // The non-save file moved the folder's time.
    poll(follower);
    poll(follower);
    // One more listing for the moved folder time and none after it. There is no read, as notes.txt
    // is no save.
    EXPECT_EQ(follower.work().listings, before.listings + 1);
    EXPECT_EQ(follower.work().reads, before.reads);
}

TEST_F(Following, AFolderChangedJustNowIsListedAgainAsItsTimeMayNotShowTheNextChange)
{
    // Where the clock keeps whole seconds, or two, a file made just after
    // the folder was listed leaves the folder's time as it was. A time a
    // minute ahead is as untrusted as one of a moment ago, and stays so
    // however slowly the test runs.
    const fs::file_time_type justNow =
        std::chrono::floor<std::chrono::seconds>(fs::file_time_type::clock::now()) + 1min;
    // justNow is floored to seconds and a minute ahead, so it can never be old enough to trust,
    // however slowly the test runs. 1.SAV itself is an hour old; only the folder's time is recent.
    write("1.SAV", realSave(Plain), Base + 10s, justNow);
    follow::Follower follower({folder()});
    poll(follower);
    ASSERT_EQ(poll(follower), "1.SAV");
    // 2.SAV goes in with the folder's time unchanged at justNow. Only a follower that lists a
    // recently changed folder again can find it.
    write("2.SAV", realSave(PlainLater), justNow, justNow);
    poll(follower);
    EXPECT_EQ(poll(follower), "2.SAV");
}

TEST_F(Following, TimesFarFromNowAreTimesLikeAnyOther)
{
    using namespace std::chrono;
    // Turns a calendar day into a file_time_type at midnight, system clock time.
    const auto at = [](sys_days day) {
        return time_point_cast<fs::file_time_type::duration>(file_clock::from_sys(sys_seconds(day)));
    };
    // future.SAV holds the later time, so it is the newest, though past.SAV is written after it
    // with a far earlier time.
    write("future.SAV", realSave(Plain), at(2200y / 1 / 1), at(2200y / 1 / 1));
    write("past.SAV", realSave(PlainLater), at(1970y / 1 / 2), at(2200y / 1 / 1));
    follow::Follower follower({folder()});
    poll(follower);
    ASSERT_EQ(poll(follower), "future.SAV");
    // TZ is fixed to UTC0 while zone lives, so the caption's local time equals the stored time.
    support::ScopedEnv zone("TZ", "UTC0");
    EXPECT_EQ(follow::caption("Vantorel v.01", follower.charted()->path, follower.charted()->stamp.modified),
              "Vantorel v.01 - future.SAV, saved 2200-01-01 00:00");
}

TEST(FollowedMaxScore, FitsTheFirstSaveAndOnlyRisesAfter)
{
    // A table whose slots 1, 2, ... hold the values, then zeros.
    const auto slots = [](std::initializer_list<int32_t> values) {
        chart::ScoreTable table{};
        int i = 1;
        for (int32_t value : values)
            table[size_t(i++)] = value;
        return table;
    };
    struct Case {
        const char *name;
        chart::ScoreTable table;
        // fixedMax is the --max given by hand and wins whenever it is set. shownMax is the scale
        // on screen, empty before the first save.
        std::optional<int32_t> fixedMax, shownMax;
        int32_t expected;
    } cases[] = {
        {"first save: the scale that fits its mean of 2500", slots({2500}), {}, {}, 3000},
        {"first save: a mean on a grid line", slots({3000}), {}, {}, 3000},
        {"first save: nothing above 0", chart::ScoreTable{}, {}, {}, 1000},
        {"a later save within the scale keeps it", slots({2900}), {}, 3000, 3000},
        {"a later save with a mean on the top line keeps it", slots({3000}), {}, 3000, 3000},
        {"a later, lower save does not lower it", slots({500}), {}, 5000, 5000},
        {"a later save past it: 3000.5 raises it to 4000", slots({3000, 3001}), {}, 3000, 4000},
        {"far past it: straight to the scale that fits, 8000", slots({7125}), {}, 3000, 8000},
        {"a shown 3500 outgrown by 3600 goes to 4000", slots({3600}), {}, 3500, 4000},
        {"--max kept when a save outgrows it", slots({9000}), 2000, {}, 2000},
        {"--max kept below what is shown", slots({100}), 2000, 5000, 2000},
        {"--max 0 kept", slots({100}), 0, {}, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(follow::followedMaxScore(c.table, c.fixedMax, c.shownMax), c.expected) << c.name;
}

TEST(FollowCaption, NamesTheSaveAndWhenItWasWrittenInLocalTime)
{
    using namespace std::chrono;
    // A day plus a time of day as a file time, counted on the system clock.
    const auto at = [](sys_days day, seconds time) {
        return time_point_cast<fs::file_time_type::duration>(file_clock::from_sys(day + time));
    };
    // A path under two folders; the caption names the file alone.
    const fs::path save = fs::path("Saves") / "Auto" / "AUTOSAVE.SAV";
    struct Case {
        const char *zone;  // TZ, in the form both C libraries read
        fs::file_time_type modified;
        const char *expected;
    } cases[] = {
        {"UTC0", at(2026y / 12 / 13, 14h + 5min), "Vantorel v.01 - AUTOSAVE.SAV, saved 2026-12-13 14:05"},
        {"XYZ-2", at(2026y / 12 / 13, 14h + 5min), "Vantorel v.01 - AUTOSAVE.SAV, saved 2026-12-13 16:05"},
        {"XYZ+5", at(2026y / 12 / 13, 14h + 5min), "Vantorel v.01 - AUTOSAVE.SAV, saved 2026-12-13 09:05"},
        // To the minute, cut and not rounded: the save is not yet of 15:00.
        {"UTC0", at(2026y / 12 / 13, 14h + 59min + 59s) + 900ms,
         "Vantorel v.01 - AUTOSAVE.SAV, saved 2026-12-13 14:59"},
        {"XYZ-2", at(2026y / 12 / 31, 23h + 30min), "Vantorel v.01 - AUTOSAVE.SAV, saved 2027-01-01 01:30"},
    };
    for (const Case &c : cases) {
        // TZ is set for each case. 'XYZ-2' is two hours east of UTC in POSIX form, so 14:05 shows
        // as 16:05; 'XYZ+5' shows it as 09:05.
        support::ScopedEnv zone("TZ", c.zone);
        EXPECT_EQ(follow::caption("Vantorel v.01", save, c.modified), c.expected) << c.zone;
    }
    // A name with non-ASCII letters, made through filenames::toPath, comes out in the caption as
    // the same UTF-8 bytes.
    support::ScopedEnv zone("TZ", "UTC0");
    EXPECT_EQ(follow::caption("Vantorel v.01", filenames::toPath("Saves/Łucja 健太.SAV"),
                              at(2026y / 1 / 2, 3h + 4min)),
              "Vantorel v.01 - Łucja 健太.SAV, saved 2026-01-02 03:04");
}

} // namespace
