// The Windows registry as a source of save folders: the machine's own
// registry, read through winregistry.h, answers GameRegistry's questions, and
// a Windows folder is a folder of this machine as it stands. It also says
// where Steam is installed, and so where its libraries are listed.
#include "core/savefolders.h"

#include "core/filenames.h"
#include "core/utf.h"
#include "core/wine/paths.h"
#include "core/wine/steam.h"
#include "core/winregistry.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

namespace savefolders {

namespace {

// An existing folder as the file system spells it. Windows finds a path in
// any letter case, and files::canonical keeps the case it is given: Steam
// writes its own folder in lower case, and a game's key may name a folder in
// another case than Steam's list, so one folder would be found twice. The
// path itself when the system cannot say.
files::Path asOnDisk(const files::Path &folder)
{
    const std::optional<std::wstring> name = files::wideName(folder);
    if (!name)
        return folder;
    const HANDLE handle = CreateFileW(name->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return folder;
    std::wstring path;
    DWORD size = MAX_PATH;
    for (int attempt = 0; attempt < 2 && path.empty(); ++attempt) {
        std::wstring answer(size, L'\0');
        const DWORD length = GetFinalPathNameByHandleW(handle, answer.data(), size,
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0)
            break;
        if (length < size)
            path = answer.substr(0, length);
        size = length;  // too small: what it takes, with the NUL
    }
    CloseHandle(handle);
    // The system's answer comes with the long-path prefix: \\?\C:\... or
    // \\?\UNC\server\share\...
    const std::wstring longPrefix = L"\\\\?\\", uncPrefix = L"\\\\?\\UNC\\";
    if (path.rfind(uncPrefix, 0) == 0)
        return utf::utf8FromWide(L"\\\\" + path.substr(uncPrefix.size()));
    if (path.rfind(longPrefix, 0) == 0)
        return utf::utf8FromWide(path.substr(longPrefix.size()));
    return folder;
}

class WindowsRegistry final : public GameRegistry {
public:
    std::optional<std::string> readString(RegistryView view, std::string_view key,
                                          std::string_view valueName) const override
    {
        const auto opened = winreg::Key::open(winreg::Root::LocalMachine, utf::wideFromUtf8(key),
                                              view == RegistryView::Bits32 ? winreg::View::Bits32
                                                                           : winreg::View::Bits64);
        if (!opened)
            return std::nullopt;
        // Windows compares value names without regard to case by itself.
        const winreg::Value value = opened->read(utf::wideFromUtf8(valueName));
        if (value.kind != winreg::Value::Text && value.kind != winreg::Value::ExpandableText)
            return std::nullopt;
        return utf::utf8FromWide(value.text);
    }

    files::Path hostFolder(std::string_view windowsFolder) const override
    {
        const files::Path folder = filenames::toPath(std::string(windowsFolder));
        if (!files::isDirectory(folder))
            return {};
        const files::Path canonical = files::canonical(folder);
        return canonical.empty() ? files::Path() : asOnDisk(canonical);
    }
};

} // namespace

std::unique_ptr<GameRegistry> windowsGameRegistry()
{
    return std::make_unique<WindowsRegistry>();
}

std::vector<files::Path> windowsSteamLibraries()
{
    // Steam's client records its folder for the user (SteamPath, written
    // with forward slashes: "c:/program files (x86)/steam") and its
    // installer for the machine (InstallPath, in the 32-bit view, as the
    // installer is a 32-bit program). Each is looked for in both views.
    struct SteamEntry {
        winreg::Root root;
        const wchar_t *key;
        const wchar_t *value;
    };
    static constexpr SteamEntry Entries[] = {
        {winreg::Root::CurrentUser, L"Software\\Valve\\Steam", L"SteamPath"},
        {winreg::Root::LocalMachine, L"SOFTWARE\\Valve\\Steam", L"InstallPath"},
    };
    std::vector<files::Path> installs;
    std::vector<files::Path> libraries;
    for (const SteamEntry &entry : Entries) {
        for (const winreg::View view : {winreg::View::Bits64, winreg::View::Bits32}) {
            const auto key = winreg::Key::open(entry.root, entry.key, view);
            if (!key)
                continue;
            const winreg::Value value = key->read(entry.value);
            if ((value.kind != winreg::Value::Text && value.kind != winreg::Value::ExpandableText)
                || value.text.empty())
                continue;
            // One installation, read once, whichever entries name it.
            if (wine::addFolder(installs, asOnDisk(utf::utf8FromWide(value.text))))
                wine::addSteamLibraries(libraries, installs.back());
        }
    }
    // The list may name a library in another case than the registry does.
    std::vector<files::Path> onDisk;
    for (const files::Path &library : libraries)
        wine::addFolder(onDisk, asOnDisk(library));
    return onDisk;
}

} // namespace savefolders
