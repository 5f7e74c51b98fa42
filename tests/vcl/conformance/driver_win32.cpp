// The conformance cases' acts on the Win32 backend: the window messages the
// system sends when the user acts, sent or posted to the windows of the
// peers, and what the system's menus and tooltips show.
#include "conformance/driver.h"

#include "vcl/win32/win32peers.h"

#include <commctrl.h>

#include <string>

namespace driver {

namespace {

HWND windowOf(vcl::TForm &form)
{
    return vcl::win32::peerWindow(form.FormPeer());
}

std::wstring wide(const std::string &text)
{
    // The first call measures the UTF-16 length and the second fills the buffer; an empty input
    // gives an empty string.
    std::wstring out(size_t(MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), int(out.size()));
    return out;
}

std::string narrow(const std::wstring &text)
{
    // Same two-pass scheme as wide, in the other direction.
    std::string out(size_t(WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), int(out.size()), nullptr, nullptr);
    return out;
}

// The menu holding the entry of that caption, and its position there.
bool findEntry(HMENU menu, const std::wstring &caption, HMENU &holder, int &position)
{
    // Depth-first search: an entry with a submenu is searched, never matched by its own caption.
    // The first leaf entry in menu order wins. holder and position are written only on a match,
    // and captions are cut to 255 characters before comparing.
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t text[256] = {};
        GetMenuStringW(menu, UINT(i), text, 256, MF_BYPOSITION);
        if (HMENU sub = GetSubMenu(menu, i)) {
            if (findEntry(sub, caption, holder, position))
                return true;
        } else if (caption == text) {
            holder = menu;
            position = i;
            return true;
        }
    }
    return false;
}

void mouseMessage(vcl::TForm &form, UINT message, vcl::TPoint at)
{
    // lParam packs x in the low word and y in the high word. Only the button-down message reports
    // MK_LBUTTON, because on a release no button is held.
    SendMessageW(windowOf(form), message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(at.X, at.Y));
}

} // namespace

bool waitFor(const std::function<bool()> &done, int milliseconds)
{
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        vcl::Application->ProcessMessages();
        if (done())
            return true;
        if (GetTickCount64() - start > ULONGLONG(milliseconds))
            return false;
        // Waits up to 5 ms for new input or messages rather than spinning, then loops to process
        // them.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

void activate(vcl::TForm &form)
{
    // Both are asked for: the foreground for the system's window order, and the active window that
    // isActive reads.
    SetForegroundWindow(windowOf(form));
    SetActiveWindow(windowOf(form));
}

bool isActive(vcl::TForm &form)
{
    return GetActiveWindow() == windowOf(form);
}

void typeText(vcl::TForm &, const std::string &text)
{
    // Each UTF-16 unit goes as one WM_CHAR with a repeat count of 1, straight to whichever window
    // has the focus.
    for (const wchar_t c : wide(text))
        SendMessageW(GetFocus(), WM_CHAR, WPARAM(c), 1);
}

void pressKey(vcl::TForm &form, vcl::TKey key)
{
    // Posted, so that it goes through the message loop as a key does.
    const HWND focus = GetFocus() ? GetFocus() : windowOf(form);
    PostMessageW(focus, WM_KEYDOWN, WPARAM(key), 1);
    // This lParam marks a release: repeat count 1, the key previously down, and the transition bit
    // set.
    PostMessageW(focus, WM_KEYUP, WPARAM(key), LPARAM(0xC0000001));
    // Processing right after posting runs both messages through the loop before this returns.
    vcl::Application->ProcessMessages();
}

void moveMouse(vcl::TForm &form, vcl::TPoint at)
{
    mouseMessage(form, WM_MOUSEMOVE, at);
}

void pressMouse(vcl::TForm &form, vcl::TPoint at)
{
    mouseMessage(form, WM_LBUTTONDOWN, at);
    mouseMessage(form, WM_LBUTTONUP, at);
}

void leaveMouse(vcl::TForm &form)
{
    SendMessageW(windowOf(form), WM_MOUSELEAVE, 0, 0);
}

void closeBox(vcl::TForm &form)
{
    // SC_CLOSE takes the same path as a click on the close box, so the form's close handling runs.
    SendMessageW(windowOf(form), WM_SYSCOMMAND, SC_CLOSE, 0);
}

bool chooseMenu(vcl::TForm &form, const std::string &caption)
{
    HMENU holder = nullptr;
    int position = 0;
    if (!findEntry(GetMenu(windowOf(form)), wide(caption), holder, position))
        return false;
    // A disabled or grayed entry is refused, as it would be to a user's click.
    if (GetMenuState(holder, UINT(position), MF_BYPOSITION) & (MF_DISABLED | MF_GRAYED))
        return false;
    // The command carries the entry's id, as the system sends it for a chosen entry, and is
    // processed at once.
    PostMessageW(windowOf(form), WM_COMMAND, MAKEWPARAM(GetMenuItemID(holder, position), 0), 0);
    vcl::Application->ProcessMessages();
    return true;
}

std::optional<bool> menuChecked(vcl::TForm &form, const std::string &caption)
{
    HMENU holder = nullptr;
    int position = 0;
    if (!findEntry(GetMenu(windowOf(form)), wide(caption), holder, position))
        return std::nullopt;
    return (GetMenuState(holder, UINT(position), MF_BYPOSITION) & MF_CHECKED) != 0;
}

std::optional<bool> menuEnabled(vcl::TForm &form, const std::string &caption)
{
    HMENU holder = nullptr;
    int position = 0;
    if (!findEntry(GetMenu(windowOf(form)), wide(caption), holder, position))
        return std::nullopt;
    // Enabled means neither the disabled flag nor the grayed flag is set.
    return (GetMenuState(holder, UINT(position), MF_BYPOSITION) & (MF_DISABLED | MF_GRAYED)) == 0;
}

std::string hintShown(vcl::TForm &form)
{
    // Search carries the owner to match into the callback and brings the found text back, both
    // through the lParam.
    struct Search {
        HWND owner;
        std::string text;
    } search{windowOf(form), {}};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            auto *s = reinterpret_cast<Search *>(data);
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            // Only a visible tooltip window owned by the form's window counts; any other window
            // lets the enumeration go on.
            if (std::wstring(name) != TOOLTIPS_CLASSW || GetWindow(window, GW_OWNER) != s->owner
                || !IsWindowVisible(window))
                return TRUE;
            // The buffer leaves room for the terminator; resize trims it to the length actually
            // copied.
            std::wstring text(size_t(GetWindowTextLengthW(window)) + 1, L'\0');
            text.resize(size_t(GetWindowTextW(window, text.data(), int(text.size()))));
            s->text = narrow(text);
            // Returning FALSE stops the enumeration at the first match.
            return FALSE;
        },
        LPARAM(&search));
    return search.text;
}

size_t liveWindows()
{
    size_t count = 0;
    // Counts each top-level window of this thread plus all of its descendants, since
    // EnumChildWindows walks the whole tree below it. Windows of other threads are not counted.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            auto *count = reinterpret_cast<size_t *>(data);
            ++*count;
            EnumChildWindows(
                window,
                [](HWND, LPARAM data) -> BOOL {
                    ++*reinterpret_cast<size_t *>(data);
                    return TRUE;
                },
                data);
            return TRUE;
        },
        LPARAM(&count));
    return count;
}

size_t memoryInUse()
{
    // The bytes of every heap's blocks in use: what the C library and the
    // system's controls hold, block by block.
    HANDLE heaps[256];
    // GetProcessHeaps returns the total number of heaps, which may exceed 256, hence the second
    // bound in the loop.
    const DWORD count = GetProcessHeaps(256, heaps);
    size_t inUse = 0;
    for (DWORD i = 0; i < count && i < 256; ++i) {
        PROCESS_HEAP_ENTRY entry{};
        // Each heap is locked while it is walked so that other threads cannot change it meanwhile;
        // only busy entries add their data size.
        HeapLock(heaps[i]);
        while (HeapWalk(heaps[i], &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
                inUse += entry.cbData;
        HeapUnlock(heaps[i]);
    }
    return inUse;
}

} // namespace driver
