// vantorel-cli saves: the save folders Vantorel finds on this computer, one
// per line with its kind, then the newest saves in them, newest first, with
// the game's turn and year from each save's score history. It is how a player
// checks what the window's dialog offers, and how a script finds the latest
// autosave.
#include "cli/commands.h"
#include "core/csv.h"

#include "core/filenames.h"
#include "core/savefile.h"
#include "core/savefolders.h"
#include "core/scorehistory.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace cli {

namespace {

using savefolders::SaveFolder;
using savefolders::SaveFolderKind;
using savefolders::findSaveFolders;
using savefolders::saveFolderTag;

// Saves listed when --count is not given: a screenful.
constexpr int DefaultCount = 10;

struct SaveFile {
    files::Path path;
    files::FileTime modified;
};

// The .SAV files (any case) directly in the folders; a folder or file that
// cannot be read is passed over.
std::vector<SaveFile> savesIn(const std::vector<SaveFolder> &folders)
{
    std::vector<SaveFile> saves;
    for (const SaveFolder &folder : folders) {
        std::vector<files::FolderEntry> entries;
        files::listFolder(folder.path, entries);
        for (const files::FolderEntry &entry : entries) {
            if (!filenames::hasSaveExtension(entry.path) || entry.type != files::FileType::Regular)
                continue;
            if (const std::optional<files::FileTime> modified = files::lastWriteTime(entry.path))
                saves.push_back({entry.path, *modified});
        }
    }
    // Newest first; saves of one moment by name, so that runs agree.
    std::sort(saves.begin(), saves.end(), [](const SaveFile &a, const SaveFile &b) {
        return a.modified != b.modified ? a.modified > b.modified : a.path < b.path;
    });
    return saves;
}

// The time as "2026-01-01T00:00:00Z", to the second, the fraction dropped
// towards 1970; empty outside the years 1 to 9999, which the form cannot
// spell.
std::string utcTime(files::FileTime time)
{
    using namespace std::chrono;
    const sys_seconds moment{duration_cast<seconds>(file_clock::to_sys(time).time_since_epoch())};
    const sys_days day = floor<days>(moment);
    const year_month_day date{day};
    if (date.year() < year(1) || date.year() > year(9999))
        return {};
    const hh_mm_ss clock{moment - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", int(date.year()), unsigned(date.month()),
                  unsigned(date.day()), int(clock.hours().count()), int(clock.minutes().count()),
                  int(clock.seconds().count()));
    return text;
}

// The turn and the year of the newest entry of the save's score history, or
// "-" for both when the save cannot be read or has none.
std::pair<std::string, std::string> turnAndYear(const files::Path &path)
{
    const save::SaveImage image = save::openSaveImage(filenames::fromPath(path));
    if (!image.looksLikeSave())
        return {"-", "-"};
    const auto section = history::readScoreSection(image.bytes.data(), image.bytes.size());
    if (!section || section->entries.empty())
        return {"-", "-"};
    const history::Entry &newest = section->entries.back();
    return {std::to_string(newest.turn), std::to_string(newest.year)};
}

// The command's options, in the order its help lists them.
const std::vector<cmdline::Option> SavesOptions = {
    {{"n", "count"},
     "list the N newest saves (default " + std::to_string(DefaultCount) + "; 0 lists only the folders)", "N", ""},
    {{"kind"}, "only folders of this kind, such as conquests-auto", "KIND", ""},
};

} // namespace

int runSaves(const std::vector<std::string> &arguments)
{
    cmdline::Parser parser;
    parser.setDescription(
        "Prints the save folders Vantorel finds, one per line as KIND<TAB>FOLDER, in the order the "
        "window's file dialog offers them; then, after an empty line, the newest saves in them, "
        "newest first, as MODIFIED<TAB>TURN<TAB>YEAR<TAB>FILE: the time the save was written (UTC), "
        "the turn and the game year (negative for BC) of the newest entry of its score history, or "
        "\"-\" when it has none. KIND is conquests, conquests-auto, ptw or civ3. It looks where the "
        "window does: the game's registry keys (in Wine and Proton prefixes outside Windows), every "
        "Steam library and GOG's folder.");
    parser.addOptions(SavesOptions);
    if (auto exitCode = parseArguments(parser, arguments, 0, 0))
        return *exitCode;

    int count = DefaultCount;
    if (parser.isSet("count")) {
        const std::optional<int> value = cmdline::toInt(parser.value("count"));
        if (!value || *value < 0) {
            std::fprintf(stderr, "vantorel-cli: --count takes a whole number from 0 up\n");
            return ExitUsage;
        }
        count = *value;
    }
    std::vector<SaveFolder> folders = findSaveFolders();
    if (parser.isSet("kind")) {
        const std::string kind = parser.value("kind");
        const SaveFolderKind kinds[] = {SaveFolderKind::ConquestsSaves, SaveFolderKind::ConquestsAutosaves,
                                        SaveFolderKind::PtwSaves, SaveFolderKind::Civ3Saves};
        if (std::none_of(std::begin(kinds), std::end(kinds),
                         [&](SaveFolderKind k) { return kind == saveFolderTag(k); })) {
            std::fprintf(stderr, "vantorel-cli: unknown kind '%s': conquests, conquests-auto, ptw or civ3\n",
                         kind.c_str());
            return ExitUsage;
        }
        std::erase_if(folders, [&](const SaveFolder &folder) { return kind != saveFolderTag(folder.kind); });
    }
    if (folders.empty()) {
        // Not a failure: the question was answered, and scripts go on.
        std::fprintf(stderr, "vantorel-cli: no save folders found\n");
        return ExitOk;
    }

    std::string list;
    for (const SaveFolder &folder : folders)
        list += csv::row({saveFolderTag(folder.kind), filenames::fromPath(folder.path)}, '\t');
    const std::vector<SaveFile> saves = savesIn(folders);
    if (count > 0 && !saves.empty()) {
        list += '\n';
        for (size_t i = 0; i < saves.size() && i < size_t(count); ++i) {
            const auto [turn, year] = turnAndYear(saves[i].path);
            list += csv::row({utcTime(saves[i].modified), turn, year, filenames::fromPath(saves[i].path)}, '\t');
        }
    }
    const int written = writeTable(list, "the list");
    if (saves.empty())
        std::fprintf(stderr, "vantorel-cli: no saves in these folders\n");
    return written;
}

} // namespace cli
