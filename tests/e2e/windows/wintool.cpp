// A Windows program for the Windows leg's tests, run under Wine beside
// vantorel.exe, for what the tests cannot do from Linux:
//
//   wintool controls TITLE
//       Lists the controls of the visible top-level window titled TITLE,
//       one a line: class, "visible" or "hidden", and text, separated by
//       tabs. Exit status 1 when there is no such window.
//
//   wintool churn FOLDER NAME OTHER KEEP LINK STOP
//       Plays a game that renames and deletes its save while it may be
//       read, until the file STOP exists: every few seconds it copies KEEP
//       to a new save FOLDER\NAME, and until the next it renames that to
//       FOLDER\OTHER and back, deletes it and brings it back through the
//       hard link LINK (outside FOLDER, on its drive), over and over. It
//       works through Windows' own calls in the same wineserver as the
//       reader, so that a reader that locks the save makes a rename or a
//       delete fail. It prints how often it renamed and deleted, and each
//       call that failed; exit status 0 when none did.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

void print(const std::wstring &text)
{
    // UTF-8, whatever the console's code page.
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(size_t(length > 0 ? length : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), bytes.data(), length, nullptr, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

std::wstring textOf(HWND window)
{
    wchar_t text[512] = {};
    GetWindowTextW(window, text, int(std::size(text)));
    return text;
}

int controls(const wchar_t *title)
{
    struct Search {
        const wchar_t *title;
        HWND found;
    } search{title, nullptr};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto *s = reinterpret_cast<Search *>(data);
            if (IsWindowVisible(window) && textOf(window) == s->title) {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        LPARAM(&search));
    if (!search.found)
        return 1;
    EnumChildWindows(
        search.found,
        [](HWND child, LPARAM) -> BOOL {
            wchar_t className[256] = {};
            GetClassNameW(child, className, int(std::size(className)));
            print(std::wstring(className) + L"\t" + (IsWindowVisible(child) ? L"visible" : L"hidden") + L"\t"
                  + textOf(child) + L"\n");
            return TRUE;
        },
        0);
    return 0;
}

bool exists(const std::wstring &path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Tries `call` until it succeeds, for ten seconds at most.
template <class Call>
bool retried(Call call)
{
    const DWORD start = GetTickCount();
    while (!call()) {
        if (GetTickCount() - start > 10000)
            return false;
        Sleep(1);
    }
    return true;
}

int churn(const std::wstring &folder, const std::wstring &name, const std::wstring &other, const std::wstring &keep,
          const std::wstring &link, const std::wstring &stop)
{
    const std::wstring save = folder + L"\\" + name;
    const std::wstring renamed = folder + L"\\" + other;
    int failures = 0;
    const auto failed = [&](const wchar_t *call, const std::wstring &path) {
        ++failures;
        print(std::wstring(call) + L" " + path + L" failed with " + std::to_wstring(GetLastError()) + L"\n");
        return false;
    };
    // A new save, newer than any before it, and a hard link to it outside
    // the folder that brings it back whole, with its time, once deleted. A
    // copy or a link onto a name deleted while the reader still holds it
    // waits until the reader lets go.
    const auto fresh = [&] {
        DeleteFileW(link.c_str());
        if (!DeleteFileW(save.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
            return failed(L"DeleteFileW", save);
        if (!retried([&] { return CopyFileW(keep.c_str(), save.c_str(), FALSE); }))
            return failed(L"CopyFileW", save);
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        const HANDLE file = CreateFileW(save.c_str(), FILE_WRITE_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
        const bool touched = file != INVALID_HANDLE_VALUE && SetFileTime(file, nullptr, nullptr, &now);
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        if (!touched)
            return failed(L"SetFileTime", save);
        return CreateHardLinkW(link.c_str(), save.c_str(), nullptr) ? true : failed(L"CreateHardLinkW", link);
    };
    // Each save is renamed and deleted for a few seconds, so that the
    // reader, which reads a save once it has held still from one look to
    // the next, a second later, reads it amid the renames and deletes.
    constexpr DWORD SaveMs = 2500;
    long renames = 0, deletes = 0;
    bool going = true;
    while (going && !exists(stop)) {
        going = fresh();
        const DWORD start = GetTickCount();
        while (going && GetTickCount() - start < SaveMs) {
            if (!MoveFileExW(save.c_str(), renamed.c_str(), 0))
                going = failed(L"MoveFileExW", save);
            else if (!MoveFileExW(renamed.c_str(), save.c_str(), 0))
                going = failed(L"MoveFileExW", renamed);
            else if (renames += 2, !DeleteFileW(save.c_str()))
                going = failed(L"DeleteFileW", save);
            else if (++deletes, !retried([&] { return CreateHardLinkW(save.c_str(), link.c_str(), nullptr); }))
                going = failed(L"CreateHardLinkW", save);
            else
                Sleep(1);  // the save stands still a moment, for the reader to find it
        }
    }
    print(L"renamed " + std::to_wstring(renames) + L" times, deleted " + std::to_wstring(deletes) + L" times\n");
    return failures == 0 ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc == 3 && std::wcscmp(argv[1], L"controls") == 0)
        return controls(argv[2]);
    if (argc == 8 && std::wcscmp(argv[1], L"churn") == 0)
        return churn(argv[2], argv[3], argv[4], argv[5], argv[6], argv[7]);
    print(L"usage: wintool controls TITLE | wintool churn FOLDER NAME OTHER KEEP LINK STOP\n");
    return 2;
}
