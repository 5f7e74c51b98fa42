// The file dialogs of the Win32 backend.
//
// The Common Item Dialog names each place of its navigation pane after the
// place's shell item, and a folder's item after the folder: the game's save
// folders would all read "Saves" but one, "Auto". So each shortcut is
// offered as a library of its caption ("Conquests saves") that holds its
// folder alone, the way Windows' own Documents is a library of the user's
// documents folder: a library shows the files of its folders, and a file
// chosen in it is a file of the disk. The libraries are small files in a
// private folder of the temporary folder, each in a folder of its own so
// that two shortcuts may share a caption, and they go when the dialog has
// closed. Where libraries cannot be had (before Windows 7, or in Wine) the
// place is the folder itself, under its own name.
#include "vcl/win32/win32_filedialog.h"

#include "vcl/win32/win32_text.h"
#include "vcl/sysutils.h"

#include <commdlg.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace vcl::win32 {

namespace {

// An interface pointer, released when it goes.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(ComPtr &&other) noexcept
        : m_p(other.m_p) { other.m_p = nullptr; }
    ComPtr &operator=(ComPtr &&other) noexcept
    {
        if (this != &other) {
            reset();
            m_p = other.m_p;
            other.m_p = nullptr;
        }
        return *this;
    }
    ComPtr(const ComPtr &) = delete;
    ComPtr &operator=(const ComPtr &) = delete;
    ~ComPtr() { reset(); }

    void reset()
    {
        if (m_p)
            m_p->Release();
        m_p = nullptr;
    }
    // For a call that hands out a new pointer.
    T **put()
    {
        reset();
        return &m_p;
    }
    void **putVoid() { return reinterpret_cast<void **>(put()); }
    T *get() const { return m_p; }
    T *operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T *m_p = nullptr;
};

// The dialog and the shell's items need a single-threaded apartment on this
// thread, for as long as the dialog runs.
class ComApartment {
public:
    ComApartment()
        : m_started(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)))
    {
    }
    ~ComApartment()
    {
        if (m_started)
            CoUninitialize();
    }
    ComApartment(const ComApartment &) = delete;
    ComApartment &operator=(const ComApartment &) = delete;

private:
    bool m_started;
};

// The shell's item for a folder or file of the disk; empty when it has none.
ComPtr<IShellItem> itemOf(const std::wstring &path)
{
    ComPtr<IShellItem> item;
    if (path.empty() || FAILED(SHCreateItemFromParsingName(path.c_str(), nullptr, IID_IShellItem, item.putVoid())))
        item.reset();
    return item;
}

// The file system path of an item, empty when it has none.
std::wstring pathOf(IShellItem *item)
{
    PWSTR path = nullptr;
    if (!item || FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) || !path)
        return {};
    std::wstring text(path);
    CoTaskMemFree(path);
    return text;
}

// The last name confirmed, split into the folder the dialog shows it in and
// the name it offers again.
struct LastName {
    std::wstring folder;
    std::wstring name;
};

LastName lastName(const TFileDialogOptions &options)
{
    if (options.FileName.empty())
        return {};
    const files::Path last = StringToPath(options.FileName);
    return {wide(last.parentPath().string()), wide(last.fileName().string())};
}

// The libraries that name the places, and the private folder that holds
// them; all of it goes with this object.
class PlaceLibraries {
public:
    PlaceLibraries() = default;
    PlaceLibraries(const PlaceLibraries &) = delete;
    PlaceLibraries &operator=(const PlaceLibraries &) = delete;
    ~PlaceLibraries()
    {
        for (auto made = m_made.rbegin(); made != m_made.rend(); ++made) {
            if (made->isFolder)
                RemoveDirectoryW(made->path.c_str());
            else
                DeleteFileW(made->path.c_str());
        }
    }

    // A library called `caption` that holds `folder` alone; empty when
    // none could be made.
    ComPtr<IShellItem> make(const std::wstring &caption, IShellItem *folder)
    {
        ComPtr<IShellItem> saved;
        ComPtr<IShellLibrary> library;
        if (FAILED(CoCreateInstance(CLSID_ShellLibrary, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLibrary,
                                    library.putVoid()))
            || FAILED(library->AddFolder(folder)))
            return saved;
        const ComPtr<IShellItem> where = itemOf(placeFolder());
        if (!where || FAILED(library->Save(where.get(), caption.c_str(), LSF_FAILIFTHERE, saved.put()))) {
            saved.reset();
            return saved;
        }
        const std::wstring file = pathOf(saved.get());
        if (!file.empty())
            m_made.push_back({file, false});
        return saved;
    }

private:
    struct Made {
        std::wstring path;
        bool isFolder;
    };

    // A new, empty folder for the next library; empty when none could be made.
    std::wstring placeFolder()
    {
        if (m_folder.empty()) {
            wchar_t temp[MAX_PATH + 1] = {};
            const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
            if (length == 0 || length > MAX_PATH)
                return {};
            const std::wstring base = std::wstring(temp) + L"Vantorel places " + std::to_wstring(GetCurrentProcessId());
            // A folder of an earlier run with the same process number may
            // still be there: a name of our own is one that was free.
            for (int attempt = 0; attempt < 100 && m_folder.empty(); ++attempt) {
                const std::wstring candidate = attempt ? base + L"-" + std::to_wstring(attempt) : base;
                if (CreateDirectoryW(candidate.c_str(), nullptr)) {
                    m_folder = candidate;
                    m_made.push_back({m_folder, true});
                }
            }
            if (m_folder.empty())
                return {};
        }
        const std::wstring folder = m_folder + L"\\" + std::to_wstring(++m_places);
        if (!CreateDirectoryW(folder.c_str(), nullptr))
            return {};
        m_made.push_back({folder, true});
        return folder;
    }

    std::wstring m_folder;     // the private folder, once made
    int m_places = 0;          // the folders made in it
    std::vector<Made> m_made;  // what was made, in order
};

// The Common Item Dialog; nothing when it cannot be had or fails to show.
std::optional<TFileDialogResult> runItemDialog(const TFileDialogOptions &wanted, HWND owner, bool save)
{
    // Declared first, so that they go after the dialog that shows them.
    PlaceLibraries libraries;
    ComPtr<IFileDialog> dialog;
    if (FAILED(CoCreateInstance(save ? CLSID_FileSaveDialog : CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IFileDialog, dialog.putVoid())))
        return std::nullopt;

    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    // The working folder stays where it is. A name typed to open need not
    // exist: the load that follows says what is wrong with it, as it does
    // for a name given on the command line. A name to save to is asked
    // about before a file of that name is replaced.
    options |= FOS_NOCHANGEDIR | FOS_FORCEFILESYSTEM;
    options &= ~FILEOPENDIALOGOPTIONS(FOS_ALLOWMULTISELECT);
    if (save)
        options |= FOS_OVERWRITEPROMPT | FOS_PATHMUSTEXIST;
    else
        options &= ~FILEOPENDIALOGOPTIONS(FOS_FILEMUSTEXIST | FOS_PATHMUSTEXIST);
    if (FAILED(dialog->SetOptions(options)))
        return std::nullopt;

    // "Description|*.EXT;*.EX2" pairs.
    std::vector<std::wstring> texts;
    for (const auto &[description, patterns] : wanted.Filters) {
        std::wstring joined;
        for (size_t i = 0; i < patterns.size(); ++i)
            joined += (i ? L";" : L"") + wide(patterns[i]);
        texts.push_back(wide(description));
        texts.push_back(joined);
    }
    std::vector<COMDLG_FILTERSPEC> filter;
    for (size_t i = 0; i + 1 < texts.size(); i += 2)
        filter.push_back({texts[i].c_str(), texts[i + 1].c_str()});
    if (!filter.empty()) {
        dialog->SetFileTypes(UINT(filter.size()), filter.data());
        dialog->SetFileTypeIndex(UINT(std::clamp(wanted.FilterIndex, 1, int(filter.size()))));
    }
    // With a default extension the dialog adds the chosen type's own.
    if (!wanted.DefaultExt.empty())
        dialog->SetDefaultExtension(wide(wanted.DefaultExt).c_str());

    // The folder of the last name confirmed, offered again; else the
    // dialog's starting folder; else the system's choice.
    const LastName last = lastName(wanted);
    ComPtr<IShellItem> folder = itemOf(last.folder);
    if (!folder)
        folder = itemOf(wide(wanted.Folder));
    if (folder)
        dialog->SetFolder(folder.get());
    if (!last.name.empty())
        dialog->SetFileName(last.name.c_str());

    // The places after the system's own, in their order.
    for (const TFileDialogOptions::TPlace &place : wanted.Places) {
        const ComPtr<IShellItem> target = itemOf(wide(place.Folder));
        if (!target)
            continue;
        const ComPtr<IShellItem> named = libraries.make(wide(place.Caption), target.get());
        dialog->AddPlace(named ? named.get() : target.get(), FDAP_BOTTOM);
    }

    const HRESULT shown = dialog->Show(owner);
    if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED))
        return TFileDialogResult{};
    if (FAILED(shown))
        return std::nullopt;
    ComPtr<IShellItem> result;
    if (FAILED(dialog->GetResult(result.put())))
        return TFileDialogResult{};
    const std::wstring chosen = pathOf(result.get());
    UINT type = 1;
    dialog->GetFileTypeIndex(&type);
    return TFileDialogResult{chosen.empty() ? String() : narrow(chosen.c_str()), int(type)};
}

// The dialogs of Windows before Vista, which every later one still has.
TFileDialogResult runClassicDialog(const TFileDialogOptions &options, HWND owner, bool save)
{
    // "Description|*.EXT" as the dialog takes it: NUL between the parts,
    // two at the end.
    std::wstring filter;
    for (const auto &[description, patterns] : options.Filters) {
        filter += wide(description) + L'\0';
        for (size_t i = 0; i < patterns.size(); ++i)
            filter += (i ? L";" : L"") + wide(patterns[i]);
        filter += L'\0';
    }
    filter += L'\0';
    std::wstring file(32768, L'\0');
    const std::wstring last = wide(options.FileName);
    std::copy(last.begin(), last.begin() + std::ptrdiff_t(std::min(last.size(), file.size() - 1)), file.begin());
    const std::wstring folder = wide(options.Folder);
    const std::wstring defaultExt = wide(options.DefaultExt);

    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = DWORD(std::max(options.FilterIndex, 1));
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = DWORD(file.size());
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.lpstrDefExt = defaultExt.empty() ? nullptr : defaultExt.c_str();
    // A typed name need not exist, the working folder stays where it is,
    // and a program that only reads has no use for "Open as read-only".
    ofn.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    if (save)
        ofn.Flags |= OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
    if (!(save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn)))
        return {};
    return TFileDialogResult{narrow(file.c_str()), int(ofn.nFilterIndex)};
}

}  // namespace

TFileDialogResult ExecuteFileDialog(const TFileDialogOptions &options, HWND owner, bool save)
{
    const ComApartment com;
    if (const std::optional<TFileDialogResult> chosen = runItemDialog(options, owner, save))
        return *chosen;
    return runClassicDialog(options, owner, save);
}

}  // namespace vcl::win32
