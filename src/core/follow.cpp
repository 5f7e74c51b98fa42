// Following the game in progress: the folders' times, the newest save in
// each, and reading a save only once it holds still.
#include "core/follow.h"

#include "core/filenames.h"
#include "core/savefolders.h"
#include "core/scorehistory.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>
#include <utility>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace follow {

namespace {

// A folder's time is trusted only once it is this old. A file system that
// keeps times to the second or two (FAT keeps two) gives a folder changed
// just after it was listed the time it had when listed; such a folder is
// listed again at every poll until its time is past this.
constexpr auto TrustedAge = std::chrono::seconds(3);

#ifdef _WIN32

// The C runtime's stat, under files::lastWriteTime, keeps whole seconds; the
// system keeps 100 ns, and saves written within one second are told apart by
// them.
std::optional<Stamp> stampOf(const files::Path &path)
{
    const std::optional<std::wstring> name = files::wideName(path);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!name || !GetFileAttributesExW(name->c_str(), GetFileExInfoStandard, &data))
        return std::nullopt;
    // FILETIME counts 100 ns from 1601, the system clock from 1970. Any
    // time may be set on a file; one outside 1901 to 2242 is taken as the
    // nearer of the two, which the file clock holds to the nanosecond.
    constexpr int64_t TicksPerSecond = 10000000;
    constexpr int64_t From1601To1970 = 11644473600 * TicksPerSecond;
    constexpr int64_t Earliest = -(int64_t(1) << 31) * TicksPerSecond;
    constexpr int64_t Latest = (int64_t(1) << 33) * TicksPerSecond;
    const uint64_t ticks = uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32
        | data.ftLastWriteTime.dwLowDateTime;
    const int64_t since1970 = ticks > uint64_t(Latest + From1601To1970)
        ? Latest
        : std::max(int64_t(ticks) - From1601To1970, Earliest);
    using Ticks = std::chrono::duration<int64_t, std::ratio<1, TicksPerSecond>>;
    const std::chrono::sys_time<Ticks> written{Ticks(since1970)};
    Stamp stamp;
    stamp.modified = std::chrono::time_point_cast<files::FileTime::duration>(
        std::chrono::file_clock::from_sys(written));
    stamp.size = uint64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    return stamp;
}

std::optional<files::FileTime> modifiedOf(const files::Path &path)
{
    const std::optional<Stamp> stamp = stampOf(path);
    return stamp ? std::optional(stamp->modified) : std::nullopt;
}

#else

std::optional<Stamp> stampOf(const files::Path &path)
{
    const std::optional<files::FileTime> modified = files::lastWriteTime(path);
    if (!modified)
        return std::nullopt;
    std::error_code ec;
    Stamp stamp;
    stamp.modified = *modified;
    stamp.size = files::fileSize(path, ec);
    if (ec)
        return std::nullopt;
    return stamp;
}

std::optional<files::FileTime> modifiedOf(const files::Path &path)
{
    return files::lastWriteTime(path);
}

#endif

// Whether a save at path, written at modified, is newer than one at
// otherPath written at otherModified: the later time, and of one moment the
// path that sorts first.
bool isNewer(const files::Path &path, files::FileTime modified, const files::Path &otherPath,
             files::FileTime otherModified)
{
    if (modified != otherModified)
        return modified > otherModified;
    return path < otherPath;
}

} // namespace

std::vector<files::Path> foldersToFollow(const std::optional<files::Path> &folder)
{
    if (folder)
        return {*folder};
    std::vector<files::Path> folders;
    for (const savefolders::SaveFolder &found : savefolders::findSaveFolders())
        folders.push_back(found.path);
    return folders;
}

Follower::Follower(std::vector<files::Path> folders)
{
    for (files::Path &path : folders)
        m_folders.push_back(Folder{std::move(path), std::nullopt, true, std::nullopt});
}

void Follower::look(Folder &folder)
{
    const std::optional<files::FileTime> modified = modifiedOf(folder.path);
    if (!modified) {
        // Gone, or not to be looked at: nothing in it until it is back.
        folder.modified.reset();
        folder.newest.reset();
        folder.relist = true;
        return;
    }
    if (folder.relist || folder.modified != modified) {
        folder.modified = modified;
        list(folder);
        return;
    }
    // Nothing was made, removed or renamed in it; its newest save may still
    // have been written over where it lies.
    if (folder.newest) {
        if (const std::optional<Stamp> stamp = stampOf(folder.newest->path))
            folder.newest->stamp = *stamp;
        else
            list(folder);
    }
}

void Follower::list(Folder &folder)
{
    ++m_work.listings;
    folder.newest.reset();
    std::vector<files::FolderEntry> entries;
    const bool listed = files::listFolder(folder.path, entries);
    for (const files::FolderEntry &entry : entries) {
        if (!filenames::hasSaveExtension(entry.path) || entry.type != files::FileType::Regular)
            continue;
        const std::optional<files::FileTime> modified = modifiedOf(entry.path);
        if (!modified)
            continue;
        if (!folder.newest
            || isNewer(entry.path, *modified, folder.newest->path, folder.newest->stamp.modified))
            folder.newest = Save{entry.path, Stamp{*modified, 0}};
    }
    // The size of the newest alone is needed; a save that went while the
    // folder was listed is looked for again next time.
    bool complete = listed;
    if (folder.newest) {
        if (const std::optional<Stamp> stamp = stampOf(folder.newest->path)) {
            folder.newest->stamp = *stamp;
        } else {
            folder.newest.reset();
            complete = false;
        }
    }
    folder.relist = !complete || !folder.modified
        || *folder.modified > std::chrono::file_clock::now() - TrustedAge;
}

std::optional<FollowedSave> Follower::poll()
{
    for (Folder &folder : m_folders)
        look(folder);

    const Save *newest = nullptr;
    for (const Folder &folder : m_folders) {
        if (folder.newest
            && (!newest
                || isNewer(folder.newest->path, folder.newest->stamp.modified, newest->path,
                           newest->stamp.modified)))
            newest = &*folder.newest;
    }
    if (!newest) {
        m_waiting.reset();
        return std::nullopt;
    }
    if (m_charted) {
        const bool rewritten = newest->path == m_charted->path && newest->stamp != m_charted->stamp;
        if (!rewritten
            && !isNewer(newest->path, newest->stamp.modified, m_charted->path,
                        m_charted->stamp.modified)) {
            m_waiting.reset();
            return std::nullopt;
        }
    }
    const auto same = [&](const std::optional<Save> &save) {
        return save && save->path == newest->path && save->stamp == newest->stamp;
    };
    if (same(m_refused))
        return std::nullopt;
    // Read only what has held still since the previous poll: a save the game
    // is writing changes between two looks.
    if (!same(m_waiting)) {
        m_waiting = *newest;
        return std::nullopt;
    }
    m_waiting.reset();
    return read(*newest);
}

std::optional<FollowedSave> Follower::read(const Save &save)
{
    ++m_work.reads;
    const save::SaveImage image = save::openSaveImage(filenames::fromPath(save.path));
    std::optional<history::ScoreSection> section;
    if (image.complete && image.looksLikeSave())
        section = history::readScoreSection(image.bytes.data(), image.bytes.size());
    // A save cut short reads as one without a score section, or with fewer
    // entries than the section claims.
    const std::optional<Stamp> after = stampOf(save.path);
    if (!after || *after != save.stamp) {
        // Written while it was read: whatever was read is not the save. It
        // is waited for again.
        if (after)
            m_waiting = Save{save.path, *after};
        return std::nullopt;
    }
    if (!section || !section->complete()) {
        m_refused = save;
        return std::nullopt;
    }
    FollowedSave followed;
    followed.path = save.path;
    followed.stamp = save.stamp;
    followed.form = image.form;
    history::fillScoreTable(*section, followed.table);
    for (const history::Entry &entry : section->entries)
        followed.years.push_back(entry.year);
    m_charted = followed;
    m_refused.reset();
    return followed;
}

int32_t followedMaxScore(const chart::ScoreTable &table, std::optional<int32_t> fixedMax,
                         std::optional<int32_t> shownMax)
{
    if (fixedMax)
        return *fixedMax;
    const int32_t fitting = chart::fittingMaxScore({&table, 1});
    return shownMax ? std::max(*shownMax, fitting) : fitting;
}

std::string caption(std::string_view title, const files::Path &save, files::FileTime modified)
{
    // In whole seconds before the change of clock: a file may carry a time
    // that the system clock cannot hold to the nanosecond.
    const std::chrono::sys_seconds written =
        std::chrono::file_clock::to_sys(std::chrono::floor<std::chrono::seconds>(modified));
    const auto seconds = std::time_t(written.time_since_epoch().count());
    // The zone is read again each time, so that a caption follows a change of
    // the computer's zone or of TZ; a save is charted seldom.
    std::tm local{};
#ifdef _WIN32
    _tzset();
    const bool known = localtime_s(&local, &seconds) == 0;
#else
    tzset();
    const bool known = localtime_r(&seconds, &local) != nullptr;
#endif
    std::string text(title);
    text += " - ";
    text += filenames::fromPath(save.fileName());
    if (known) {
        char when[64];
        std::snprintf(when, sizeof when, ", saved %04d-%02d-%02d %02d:%02d", local.tm_year + 1900,
                      local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min);
        text += when;
    }
    return text;
}

} // namespace follow
