// Finding the game's save folders.
//
// What the editions leave behind:
// - The original game: HKLM\SOFTWARE\Infogrames Interactive\Civilization III,
//   "Install_Path" = the game's root, with a trailing backslash. Its saves
//   are in <root>\Saves.
// - Play the World: HKLM\SOFTWARE\Infogrames\Civ3PTW, "Install_Path" = its own
//   folder, civ3PTW under the root; saves in its Saves.
// - Conquests: HKLM\SOFTWARE\Infogrames\Conquests, "install_path" = its own
//   folder, Conquests under the root; saves in its Saves, and the game's
//   autosaves, uncompressed, in Saves\Auto.
// - The Complete editions are the three in one root. Steam's may write no
//   key at all; its files are in the Steam library, under
//   steamapps/common/Sid Meier's Civilization III Complete, not in the Proton
//   prefix. GOG's installs under C:\GOG Games\Civilization III Complete.
// - On 64-bit Windows, and in 64-bit Wine prefixes (Proton's always is), the
//   keys are in the 32-bit view, under Software\Wow6432Node.
#include "core/savefolders.h"

#include "core/wine/paths.h"
#include "core/wine/steam.h"

#include <algorithm>
#include <array>

namespace savefolders {

namespace {

// A save folder's place below the game's root.
struct Layout {
    SaveFolderKind kind;
    const char *relative;
};

constexpr std::array<Layout, 4> RootLayout = {{
    {SaveFolderKind::ConquestsSaves, "Conquests\\Saves"},
    {SaveFolderKind::ConquestsAutosaves, "Conquests\\Saves\\Auto"},
    {SaveFolderKind::PtwSaves, "civ3PTW\\Saves"},
    {SaveFolderKind::Civ3Saves, "Saves"},
}};

// The game's keys, the value naming a folder, and what that folder is.
struct GameKey {
    const char *key;
    const char *value;
    enum Folder { Conquests, Ptw, Root } folder;
};

constexpr std::array<GameKey, 3> GameKeys = {{
    {"SOFTWARE\\Infogrames\\Conquests", "install_path", GameKey::Conquests},
    {"SOFTWARE\\Infogrames\\Civ3PTW", "Install_Path", GameKey::Ptw},
    {"SOFTWARE\\Infogrames Interactive\\Civilization III", "Install_Path", GameKey::Root},
}};

constexpr const char *SteamFolder = "Sid Meier's Civilization III Complete";
constexpr const char *GogFolder = "C:\\GOG Games\\Civilization III Complete";

// The Windows path without the separators it ends in.
std::string_view trimmed(std::string_view path)
{
    while (!path.empty() && (path.back() == '\\' || path.back() == '/'))
        path.remove_suffix(1);
    return path;
}

std::string joined(std::string_view windowsFolder, std::string_view relative)
{
    std::string path(trimmed(windowsFolder));
    path += '\\';
    path += relative;
    return path;
}

// True for a path that names no folder of its own: nothing, separators alone,
// or a drive ("C:", "C:\"). The game always has a folder of its own, so such
// a path is a broken key; taken as the game's root it would offer C:\Saves
// and C:\Conquests\Saves, folders the game never made.
bool namesNoFolder(std::string_view path)
{
    path = trimmed(path);
    return path.empty() || (path.size() == 2 && path[1] == ':');
}

// The folder that holds a Windows folder; empty for a drive's root.
std::string_view parentOf(std::string_view windowsFolder)
{
    windowsFolder = trimmed(windowsFolder);
    const size_t cut = windowsFolder.find_last_of("\\/");
    return cut == std::string_view::npos ? std::string_view() : windowsFolder.substr(0, cut);
}

class Finder {
public:
    void addFolder(SaveFolderKind kind, const files::Path &path)
    {
        if (!path.empty())
            m_candidates.push_back({kind, path});
    }

    // A root given as a Windows path of `registry`'s machine.
    void addWindowsRoot(const GameRegistry &registry, std::string_view root)
    {
        if (namesNoFolder(root))
            return;
        for (const Layout &layout : RootLayout)
            addFolder(layout.kind, registry.hostFolder(joined(root, layout.relative)));
    }

    void addHostRoot(const files::Path &root)
    {
        for (const Layout &layout : RootLayout)
            addFolder(layout.kind, wine::folderBelow(root, layout.relative));
    }

    void addRegistry(const GameRegistry &registry)
    {
        for (const GameKey &key : GameKeys) {
            for (const RegistryView view : {RegistryView::Bits32, RegistryView::Bits64}) {
                const auto value = registry.readString(view, key.key, key.value);
                if (!value || namesNoFolder(*value))
                    continue;
                switch (key.folder) {
                case GameKey::Conquests:
                    addFolder(SaveFolderKind::ConquestsSaves, registry.hostFolder(joined(*value, "Saves")));
                    addFolder(SaveFolderKind::ConquestsAutosaves, registry.hostFolder(joined(*value, "Saves\\Auto")));
                    addWindowsRoot(registry, parentOf(*value));
                    break;
                case GameKey::Ptw:
                    addFolder(SaveFolderKind::PtwSaves, registry.hostFolder(joined(*value, "Saves")));
                    addWindowsRoot(registry, parentOf(*value));
                    break;
                case GameKey::Root:
                    addWindowsRoot(registry, *value);
                    break;
                }
            }
        }
    }

    // Kind by kind, each in the order found; a folder found twice stays
    // where it was found first. Only folders that can be listed count: a
    // folder the user may not read would open the dialog on nothing.
    std::vector<SaveFolder> result()
    {
        std::stable_sort(m_candidates.begin(), m_candidates.end(),
                         [](const SaveFolder &a, const SaveFolder &b) { return a.kind < b.kind; });
        std::vector<SaveFolder> folders;
        for (SaveFolder &candidate : m_candidates) {
            files::Path path = files::canonical(candidate.path);
            if (path.empty() || !files::isDirectory(path) || !files::canList(path))
                continue;
            const bool seen = std::any_of(folders.begin(), folders.end(),
                                          [&](const SaveFolder &folder) { return folder.path == path; });
            if (!seen)
                folders.push_back({candidate.kind, std::move(path)});
        }
        return folders;
    }

private:
    std::vector<SaveFolder> m_candidates; // in the order found, perhaps missing or repeated
};

} // namespace

std::string_view saveFolderName(SaveFolderKind kind)
{
    switch (kind) {
    case SaveFolderKind::ConquestsSaves: return "Conquests saves";
    case SaveFolderKind::ConquestsAutosaves: return "Conquests autosaves";
    case SaveFolderKind::PtwSaves: return "Play the World saves";
    case SaveFolderKind::Civ3Saves: return "Civilization III saves";
    }
    return {};
}

std::string_view saveFolderTag(SaveFolderKind kind)
{
    switch (kind) {
    case SaveFolderKind::ConquestsSaves: return "conquests";
    case SaveFolderKind::ConquestsAutosaves: return "conquests-auto";
    case SaveFolderKind::PtwSaves: return "ptw";
    case SaveFolderKind::Civ3Saves: return "civ3";
    }
    return {};
}

WinePrefixRegistry::WinePrefixRegistry(files::Path prefix)
    : m_prefix(std::move(prefix)), m_system(m_prefix / "system.reg")
{
}

std::optional<std::string> WinePrefixRegistry::readString(RegistryView view, std::string_view key,
                                                          std::string_view valueName) const
{
    // A 32-bit prefix has one view, which both names reach.
    const std::string viewKey = view == RegistryView::Bits32 && m_system.win64() ? wine::wow64Key(key) : std::string(key);
    const auto section = m_system.findKey(viewKey);
    if (!section)
        return std::nullopt;
    wine::RegistryFile::Value value = m_system.readValue(*section, valueName);
    if (value.kind != wine::RegistryFile::Value::Text)
        return std::nullopt;
    return std::move(value.text);
}

files::Path WinePrefixRegistry::hostFolder(std::string_view windowsFolder) const
{
    return wine::folderInPrefix(m_prefix, windowsFolder);
}

std::vector<SaveFolder> findSaveFolders(const std::vector<const GameRegistry *> &registries,
                                        const std::vector<files::Path> &steamLibraries)
{
    Finder finder;
    for (const GameRegistry *registry : registries)
        finder.addRegistry(*registry);
    for (const files::Path &library : steamLibraries)
        finder.addHostRoot(wine::folderBelow(library, std::string("steamapps/common/") + SteamFolder));
    for (const GameRegistry *registry : registries)
        finder.addWindowsRoot(*registry, GogFolder);
    return finder.result();
}

std::vector<SaveFolder> findSaveFolders()
{
    std::vector<std::unique_ptr<GameRegistry>> owned;
#ifdef _WIN32
    if (auto registry = windowsGameRegistry())
        owned.push_back(std::move(registry));
    // Steam says in the registry where it is; HOME, where a Linux Steam
    // lives, means nothing here.
    const std::vector<files::Path> steam = windowsSteamLibraries();
#else
    for (const files::Path &prefix : wine::prefixSearchOrder())
        owned.push_back(std::make_unique<WinePrefixRegistry>(prefix));
    const std::vector<files::Path> steam = wine::steamLibraries(wine::homeFolder());
#endif
    std::vector<const GameRegistry *> registries;
    for (const auto &registry : owned)
        registries.push_back(registry.get());
    return findSaveFolders(registries, steam);
}

} // namespace savefolders
