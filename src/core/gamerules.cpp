// Finding the installed game's rules file beside its save folders.
#include "core/gamerules.h"

#include "core/filenames.h"
#include "core/savefile.h"
#include "core/textcase.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace civnames {

namespace {

// The file called conquests.biq, in any letter case, directly in folder.
std::filesystem::path rulesFileIn(const std::filesystem::path &folder)
{
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code fileError;
        if (textcase::sameWindowsName(filenames::fromPath(it->path().filename()), "conquests.biq")
            && it->is_regular_file(fileError))
            return it->path();
    }
    return {};
}

} // namespace

std::optional<Races> gameRulesNear(const std::vector<savefolders::SaveFolder> &folders)
{
    std::vector<std::filesystem::path> tried;
    for (const savefolders::SaveFolder &folder : folders) {
        std::filesystem::path conquests;
        if (folder.kind == savefolders::SaveFolderKind::ConquestsSaves)
            conquests = folder.path.parent_path();
        else if (folder.kind == savefolders::SaveFolderKind::ConquestsAutosaves)
            conquests = folder.path.parent_path().parent_path();
        if (conquests.empty() || std::find(tried.begin(), tried.end(), conquests) != tried.end())
            continue;
        tried.push_back(conquests);
        const std::filesystem::path file = rulesFileIn(conquests);
        if (file.empty())
            continue;
        const save::SaveImage image = save::openRulesImage(filenames::fromPath(file));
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
