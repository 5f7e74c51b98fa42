// Following the game in progress: which save in the followed folders is the
// newest, and when there is something new to chart. The window asks about
// once a second (Follower::poll) and charts what it is handed.
//
// While nothing changes, a poll costs a look at each followed folder's
// modification time and at the newest save in it: a folder is listed again
// only when its own time has changed, that is when a file in it was made,
// removed or renamed, and a save is read only when it is new and has stopped
// changing. A save still being written is never handed over half-written: it
// waits until its size and time have held still from one poll to the next and
// it reads whole, with a score section; until then every poll is silent.
//
// A save rewritten in place changes its own time but not its folder's. So
// the newest save of each folder is looked at on every poll, and a rewrite of
// it is noticed at once; an older save rewritten in place is noticed when its
// folder next changes.
#pragma once

#include "core/chart.h"
#include "core/files.h"
#include "core/savefile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace follow {

// What a look at a file shows of it: a save rewritten, or still being
// written, has another.
struct Stamp {
    files::FileTime modified{};
    uintmax_t size = 0;

    bool operator==(const Stamp &) const = default;
};

// A save that read whole: what the window charts. The table is the save's
// as it was read; opening the file again could find the game writing it.
struct FollowedSave {
    files::Path path;
    Stamp stamp;  // as it was when read
    save::SaveForm form = save::SaveForm::Plain;
    chart::ScoreTable table{};  // civilization 1's scores, as a load takes them
    std::vector<int32_t> years;  // the year of each entry of the history, from entry 0

    bool operator==(const FollowedSave &) const = default;
};

// The folders to follow: folder alone when one is given, else every save
// folder of the game on this computer (savefolders::findSaveFolders), found
// once, when following starts.
std::vector<files::Path> foldersToFollow(const std::optional<files::Path> &folder);

class Follower {
public:
    explicit Follower(std::vector<files::Path> folders);

    // The newest save of the folders, by modification time (of two saves of
    // one moment, the one whose path sorts first, as vantorel-cli saves lists
    // them), once it reads whole, when it is newer than the one charted or
    // is the charted one rewritten; else nothing. Saves are the folders'
    // *.SAV files in any letter case. A folder that is missing, vanishes or
    // cannot be listed holds no saves until it can; a save that cannot be
    // read, or not whole, is tried again once it has changed. Never throws
    // for what it finds on disk, and only reads.
    std::optional<FollowedSave> poll();

    // The save last handed over, if any.
    const std::optional<FollowedSave> &charted() const { return m_charted; }

    // What the polls so far have done, for the tests and the benchmark that
    // show an idle poll doing nothing.
    struct Work {
        int listings = 0;  // folders listed
        int reads = 0;     // saves read
    };
    const Work &work() const { return m_work; }

private:
    struct Save {
        files::Path path;
        Stamp stamp;
    };
    struct Folder {
        files::Path path;
        // Its time when last listed; nothing while it cannot be looked at.
        std::optional<files::FileTime> modified;
        bool relist = true;          // list it at the next poll whatever its time says
        std::optional<Save> newest;  // its newest save as last listed
    };

    void look(Folder &folder);
    void list(Folder &folder);
    std::optional<FollowedSave> read(const Save &save);

    std::vector<Folder> m_folders;
    std::optional<FollowedSave> m_charted;
    std::optional<Save> m_waiting;  // the newest save as the previous poll saw it, not yet read
    std::optional<Save> m_refused;  // a save that did not read whole, left alone until it changes
    Work m_work;
};

// The scale for a followed save: fixedMax when the user gave one (--max);
// else, for the first save charted (no shownMax), the scale that fits its
// table; after that shownMax, raised to the scale that fits the new table
// when that is higher, never lowered. The scale that fits is
// chart::fittingMaxScore: a multiple of 1000.
int32_t followedMaxScore(const chart::ScoreTable &table, std::optional<int32_t> fixedMax,
                         std::optional<int32_t> shownMax);

// The window's caption while following, "Vantorel v.01 - AUTOSAVE.SAV, saved
// 2026-12-13 14:05": title, then the shown save's file name and its
// modification time in local time, to the minute. The name is UTF-8 on
// Windows and the name's own bytes elsewhere, as filenames::fromPath gives it.
std::string caption(std::string_view title, const files::Path &save,
                    files::FileTime modified);

} // namespace follow
