// The installed game's rules: its conquests.biq, found beside the save
// folders that savefolders finds.
#pragma once

#include "core/civrules.h"
#include "core/savefolders.h"

#include <optional>
#include <vector>

namespace civnames {

// conquests.biq, in any letter case, in the Conquests folder that holds one
// of these save folders (the first that can be read), or nothing.
std::optional<Races> gameRulesNear(const std::vector<savefolders::SaveFolder> &folders);

// The same for the save folders this computer has (savefolders::findSaveFolders()).
std::optional<Races> installedGameRules();

} // namespace civnames
