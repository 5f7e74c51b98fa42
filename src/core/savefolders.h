// Where the player's saves are: the save folders of Civilization III, Play
// the World and Conquests (Complete editions included) that exist on this
// computer, found through the game's registry keys, Steam libraries and GOG's
// folder, on Windows and in Wine and Proton prefixes alike.
#pragma once

#include "core/files.h"
#include "core/wine/regfile.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace savefolders {

// In the order they are offered: Conquests is what most players play today.
enum class SaveFolderKind {
    ConquestsSaves,      // <root>\Conquests\Saves
    ConquestsAutosaves,  // <root>\Conquests\Saves\Auto, written uncompressed by the game
    PtwSaves,            // <root>\civ3PTW\Saves, the window's folder
    Civ3Saves,           // <root>\Saves, the original game's
};

struct SaveFolder {
    SaveFolderKind kind;
    files::Path path;  // canonical
};

// "Conquests saves", "Conquests autosaves", "Play the World saves",
// "Civilization III saves": what the kind is called where a user reads it.
std::string_view saveFolderName(SaveFolderKind kind);

// "conquests", "conquests-auto", "ptw", "civ3": the kind as one word, for scripts.
std::string_view saveFolderTag(SaveFolderKind kind);

// The two halves of HKEY_LOCAL_MACHINE\Software on 64-bit Windows. The game is
// a 32-bit program, so its keys are in the 32-bit view (Wow6432Node); a
// 64-bit installer may have put them in the other. 32-bit Windows has one.
enum class RegistryView { Bits32, Bits64 };

// One Windows registry and the drives that go with it: the machine's own on
// Windows, or a Wine or Proton prefix's.
class GameRegistry {
public:
    virtual ~GameRegistry() = default;

    // The text of the string value (plain or expandable, not expanded) of
    // HKEY_LOCAL_MACHINE\key in that view, up to its first NUL. Nothing when
    // the key or value is missing, is not text or cannot be read: the finder
    // only looks, it never complains. Value names compare without regard to
    // case, as on Windows.
    virtual std::optional<std::string> readString(RegistryView view, std::string_view key,
                                                  std::string_view valueName) const = 0;

    // The host folder that a Windows folder of this registry's machine is,
    // canonical; empty when it does not exist.
    virtual files::Path hostFolder(std::string_view windowsFolder) const = 0;
};

// The registry of a Wine or Proton prefix (its system.reg) and its drives.
class WinePrefixRegistry final : public GameRegistry {
public:
    explicit WinePrefixRegistry(files::Path prefix);

    std::optional<std::string> readString(RegistryView view, std::string_view key,
                                          std::string_view valueName) const override;
    files::Path hostFolder(std::string_view windowsFolder) const override;

private:
    files::Path m_prefix;         // the prefix folder
    wine::RegistryFile m_system;  // its system.reg
};

// Every save folder that exists and can be listed, in kind order (then in
// the order of the sources below), each folder once:
// - in each registry, in both views: the Conquests key (its folder's Saves
//   and Saves\Auto), the Play the World key (its folder's Saves), the
//   original game's key (the game's root); the root that holds an
//   expansion's folder is a root too. A key naming a drive (C:\) or nothing
//   is passed over, and a drive is never taken as a root;
// - <library>/steamapps/common/Sid Meier's Civilization III Complete of each
//   Steam library;
// - C:\GOG Games\Civilization III Complete of each registry's machine.
// Under a root: Conquests\Saves, Conquests\Saves\Auto, civ3PTW\Saves and
// Saves. Folder names match without regard to case.
std::vector<SaveFolder> findSaveFolders(const std::vector<const GameRegistry *> &registries,
                                        const std::vector<files::Path> &steamLibraries);

// The same for this computer: on Windows its registry and the Steam
// libraries it leads to; elsewhere the prefixes of wine::prefixSearchOrder()
// and the Steam libraries of the home folder.
std::vector<SaveFolder> findSaveFolders();

#ifdef _WIN32
// The registry of this Windows computer (savefolders_windows.cpp).
std::unique_ptr<GameRegistry> windowsGameRegistry();

// The Steam libraries of this Windows computer: those of each Steam
// installation that the registry names (SteamPath of the current user's
// Software\Valve\Steam, InstallPath of the machine's, in either view), as
// wine::addSteamLibraries lists them.
std::vector<files::Path> windowsSteamLibraries();
#endif

} // namespace savefolders
