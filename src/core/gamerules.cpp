// Finding the installed game's rules file beside its save folders.
#include "core/gamerules.h"

#include "core/filenames.h"
#include "core/savefile.h"
#include "core/textcase.h"

#include <algorithm>

namespace civnames {

namespace {

// The file called conquests.biq, in any letter case, directly in folder.
files::Path rulesFileIn(const files::Path &folder)
{
    // Any entries read are searched even when the folder could not be listed to the end; a folder
    // that cannot be listed gives no entries and so an empty path.
    std::vector<files::FolderEntry> entries;
    files::listFolder(folder, entries);
    for (const files::FolderEntry &entry : entries) {
        // The name is compared as Windows compares names, so CONQUESTS.BIQ matches too; an entry
        // of that name that is not a regular file is passed over.
        if (textcase::sameWindowsName(filenames::fromPath(entry.path.fileName()), "conquests.biq")
            && entry.type == files::FileType::Regular)
            return entry.path;
    }
    return {};
}

} // namespace

std::optional<Races> gameRulesNear(const std::vector<savefolders::SaveFolder> &folders)
{
    std::vector<files::Path> tried;
    for (const savefolders::SaveFolder &folder : folders) {
        files::Path conquests;
        // A saves folder lies directly in the Conquests folder, an autosaves folder one level
        // deeper; any other kind leaves conquests empty and is skipped.
        if (folder.kind == savefolders::SaveFolderKind::ConquestsSaves)
            conquests = folder.path.parentPath();
        else if (folder.kind == savefolders::SaveFolderKind::ConquestsAutosaves)
            conquests = folder.path.parentPath().parentPath();
        // Two save folders in one Conquests folder get its rules file looked for only once.
        if (conquests.empty() || std::find(tried.begin(), tried.end(), conquests) != tried.end())
            continue;
        tried.push_back(conquests);
        const files::Path file = rulesFileIn(conquests);
        if (file.empty())
            continue;
        const save::SaveImage image = save::openRulesImage(filenames::fromPath(file));
        // A rules file that does not read lets the search go on to the next folder.
        if (std::optional<Races> races = readRulesImage(image.bytes.data(), image.bytes.size()))
            return races;
    }
    return std::nullopt;
}

std::optional<Races> installedGameRules()
{
    return gameRulesNear(savefolders::findSaveFolders());
}

} // namespace civnames
