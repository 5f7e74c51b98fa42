// The Win32 backend of the layer, over the Windows API itself.
//
// Implemented:
//  [x] the application: the message loop, with the dialog manager's Tab and
//      arrow keys; posted calls through a message-only window; exit status
//      from the entry alone
//  [x] forms: a top-level window whose client area shows the form's surface
//      (a 32-bit top-down DIB, painted with SetDIBitsToDevice), a fixed or
//      a sizeable border, any client size from 1x1 up whatever the screen
//      (WM_GETMINMAXINFO), the menu bar, closing by the close box, Alt+F4
//      and File > Exit, activation, files dropped from Explorer
//      (WM_DROPFILES: always a copy), the mouse over the client area
//      (TrackMouseEvent for its leaving), keys while the window itself has
//      the focus, a tracking tooltip (TOOLTIPS_CLASS)
//  [x] panels (a window class of ours, flat or with a bevel), labels
//      (STATIC), the memo (a multiline EDIT, subclassed with
//      SetWindowSubclass: EN_CHANGE, and where the focus went when it left),
//      push buttons (BUTTON), speed buttons (a window class of ours that
//      never takes the focus, with its glyph, transparent where the
//      bottom-left pixel's colour is); each form's own font
//  [x] the menu bar: commands, check items, radio items (MFT_RADIOCHECK),
//      separators, submenus
//  [x] the file dialogs (win32_filedialog.cpp: the Common Item Dialog, with
//      the save folders as places of its navigation pane; GetOpenFileNameW
//      and GetSaveFileNameW where it cannot be had): the filter, the
//      starting folder, the last name offered again, the working folder left
//      unchanged, no read-only box
//  [x] timers (SetTimer on the message-only window)
//  [x] text on a surface in the system's message font (GDI on a DIB)
//  [x] message boxes (MessageBoxW), system colours (GetSysColor), PNG
//      encoding (the Windows Imaging Component)
//
// Every window of ours is found by its handle in one map, peers(), which
// holds each peer from the window's creation until the peer goes.
#include "vcl/win32/win32_filedialog.h"
#include "vcl/win32/win32_text.h"
#include "vcl/win32/win32peers.h"


#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <wincodec.h>

#include <algorithm>
#include <map>
#include <memory>

namespace vcl {

namespace {

// ---------------------------------------------------------------------------
// Texts

using win32::narrow;
using win32::wide;

String narrow(const wchar_t *text, size_t length)
{
    return narrow(std::wstring_view(text, length));
}

String windowText(HWND hwnd)
{
    const int length = GetWindowTextLengthW(hwnd);
    std::wstring text(size_t(std::max(length, 0)) + 1, L'\0');
    const int got = GetWindowTextW(hwnd, text.data(), int(text.size()));
    return narrow(text.data(), size_t(std::max(got, 0)));
}

HINSTANCE instance()
{
    return GetModuleHandleW(nullptr);
}

RECT winRect(const TRect &rect)
{
    return RECT{rect.Left, rect.Top, rect.Right(), rect.Bottom()};
}

// ---------------------------------------------------------------------------
// Peers: each owns one window, found by its handle.

class WinPeer;
std::map<HWND, WinPeer *> &peers()
{
    static std::map<HWND, WinPeer *> all;
    return all;
}

class WinPeer {
public:
    virtual ~WinPeer()
    {
        if (m_hwnd) {
            peers().erase(m_hwnd);
            DestroyWindow(m_hwnd);
        }
    }
    HWND hwnd() const { return m_hwnd; }
    // WM_COMMAND for this control, sent to its parent.
    virtual void command(WORD) {}

protected:
    void adopt(HWND hwnd)
    {
        m_hwnd = hwnd;
        if (hwnd)
            peers()[hwnd] = this;
    }
    HWND m_hwnd = nullptr;
};

WinPeer *peerOf(HWND hwnd)
{
    const auto found = peers().find(hwnd);
    return found == peers().end() ? nullptr : found->second;
}

HWND hwndOf(const TControlPeer &peer)
{
    return dynamic_cast<const WinPeer &>(peer).hwnd();
}

// The font of the form a window belongs to; null for the system's.
HFONT formFontOf(HWND hwnd);

void useFormFont(HWND hwnd)
{
    if (HFONT font = formFontOf(hwnd))
        SendMessageW(hwnd, WM_SETFONT, WPARAM(font), TRUE);
}

// Messages a control sends its parent go on to the top-level window, which
// hands them to the control's peer: panels hold controls, but the form
// answers for all of them.
LRESULT forwardToForm(UINT message, WPARAM wParam, LPARAM lParam, LRESULT otherwise);

template <class Base>
class ChildPeer : public Base, public WinPeer {
public:
    void SetBounds(const TRect &bounds) override
    {
        MoveWindow(m_hwnd, bounds.Left, bounds.Top, bounds.Width, bounds.Height, TRUE);
    }

protected:
    void create(const wchar_t *className, DWORD style, DWORD exStyle, TControlPeer &parent)
    {
        adopt(CreateWindowExW(exStyle, className, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, 0, 0, 0, 0,
                              hwndOf(parent), nullptr, instance(), nullptr));
        useFormFont(m_hwnd);
    }
};

// A control that takes the focus, and says where the focus went when it
// left: to another window of its own form, or elsewhere.
template <class Base>
class FocusPeer : public ChildPeer<Base> {
public:
    explicit FocusPeer(TControlEvents &events) : m_events(events) {}
    void SetFocus() override { ::SetFocus(this->m_hwnd); }
    bool Focused() const override { return GetFocus() == this->m_hwnd; }

protected:
    void focusLost(HWND now)
    {
        m_events.FocusLost(now && GetAncestor(now, GA_ROOT) == GetAncestor(this->m_hwnd, GA_ROOT));
    }
    TControlEvents &m_events;
};

// ---------------------------------------------------------------------------
// Panels

const wchar_t *const PanelClass = L"VantorelPanel";

class PanelPeer : public ChildPeer<TPanelPeer> {
public:
    explicit PanelPeer(TControlPeer &parent) { create(PanelClass, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, parent); }
    void SetBevel(TPanelBevel bevel) override
    {
        m_bevel = bevel;
        InvalidateRect(m_hwnd, nullptr, TRUE);
    }
    void paint(HDC dc)
    {
        RECT rect;
        GetClientRect(m_hwnd, &rect);
        FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNFACE));
        if (m_bevel != TPanelBevel::None)
            DrawEdge(dc, &rect, m_bevel == TPanelBevel::Raised ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
    }

private:
    TPanelBevel m_bevel = TPanelBevel::Raised;
};

LRESULT CALLBACK panelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (auto *panel = dynamic_cast<PanelPeer *>(peerOf(hwnd)))
            panel->paint(dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_PRINTCLIENT:
        if (auto *panel = dynamic_cast<PanelPeer *>(peerOf(hwnd)))
            panel->paint(HDC(wParam));
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_COMMAND:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
        return forwardToForm(message, wParam, lParam, DefWindowProcW(hwnd, message, wParam, lParam));
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// ---------------------------------------------------------------------------
// Labels

DWORD staticAlignment(TAlignment alignment)
{
    switch (alignment) {
    case taRightJustify:
        return SS_RIGHT;
    case taCenter:
        return SS_CENTER;
    case taLeftJustify:
        break;
    }
    return SS_LEFT;
}

class LabelPeer : public ChildPeer<TLabelPeer> {
public:
    explicit LabelPeer(TControlPeer &parent) { create(L"STATIC", SS_LEFT | SS_NOPREFIX, 0, parent); }
    void SetText(const String &text) override { SetWindowTextW(m_hwnd, wide(text).c_str()); }
    void SetAlignment(TAlignment alignment) override
    {
        const LONG_PTR style = GetWindowLongPtrW(m_hwnd, GWL_STYLE) & ~LONG_PTR(SS_LEFT | SS_RIGHT | SS_CENTER);
        SetWindowLongPtrW(m_hwnd, GWL_STYLE, style | LONG_PTR(staticAlignment(alignment)));
        InvalidateRect(m_hwnd, nullptr, TRUE);
    }
    int TextWidth(const String &text) const override
    {
        HDC dc = GetDC(m_hwnd);
        const HFONT font = formFontOf(m_hwnd);
        HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
        const std::wstring wtext = wide(text);
        SIZE size{};
        GetTextExtentPoint32W(dc, wtext.c_str(), int(wtext.size()), &size);
        if (old)
            SelectObject(dc, old);
        ReleaseDC(m_hwnd, dc);
        return size.cx;
    }
};

// ---------------------------------------------------------------------------
// The memo: a multiline EDIT. It is subclassed to see where the focus goes
// when it leaves, and to leave Tab to the dialog manager; the subclass is
// taken off before the window goes, so that the EDIT's own procedure sees
// its last messages and frees what it holds.

constexpr UINT_PTR MemoSubclass = 1;

class MemoPeer : public FocusPeer<TMemoPeer> {
public:
    MemoPeer(TControlEvents &events, TControlPeer &parent) : FocusPeer(events), m_parent(hwndOf(parent))
    {
        make(ES_LEFT);
    }
    ~MemoPeer() override { unsubclass(m_hwnd); }
    void SetText(const String &text) override
    {
        m_setting = true;
        SetWindowTextW(m_hwnd, wide(text).c_str());
        m_setting = false;
    }
    String Text() const override { return windowText(m_hwnd); }
    void SetAlignment(TAlignment alignment) override
    {
        DWORD align = ES_LEFT;
        if (alignment == taRightJustify)
            align = ES_RIGHT;
        else if (alignment == taCenter)
            align = ES_CENTER;
        if (align == m_align)
            return;
        // An edit box takes its alignment when it is made and never again:
        // make it anew, with what it held.
        RECT bounds;
        GetWindowRect(m_hwnd, &bounds);
        MapWindowPoints(nullptr, m_parent, reinterpret_cast<POINT *>(&bounds), 2);
        const String text = Text();
        const HWND old = m_hwnd;
        peers().erase(old);
        unsubclass(old);
        make(align);
        SetWindowPos(m_hwnd, old, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
                     SWP_NOACTIVATE);
        SetText(text);
        DestroyWindow(old);
    }
    void command(WORD code) override
    {
        if (code == EN_CHANGE && !m_setting)
            m_events.TextEdited();
    }

private:
    void make(DWORD align)
    {
        m_align = align;
        adopt(CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                              WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN | align,
                              0, 0, 0, 0, m_parent, nullptr, instance(), nullptr));
        useFormFont(m_hwnd);
        SetWindowSubclass(m_hwnd, &MemoPeer::proc, MemoSubclass, DWORD_PTR(this));
    }
    static void unsubclass(HWND hwnd) { RemoveWindowSubclass(hwnd, &MemoPeer::proc, MemoSubclass); }

    static LRESULT CALLBACK proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data)
    {
        auto *self = reinterpret_cast<MemoPeer *>(data);
        if (message == WM_NCDESTROY)
            unsubclass(hwnd);
        const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
        if (message == WM_GETDLGCODE) {
            // Tab moves the focus on, as the form's other controls expect;
            // every other key, Enter included, stays the box's.
            const MSG *msg = reinterpret_cast<const MSG *>(lParam);
            if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_TAB)
                return result & ~LRESULT(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTMESSAGE);
        } else if (message == WM_KILLFOCUS && self->m_hwnd == hwnd) {
            self->focusLost(HWND(wParam));
        }
        return result;
    }

    HWND m_parent;
    DWORD m_align = ES_LEFT;
    bool m_setting = false;  // the text is being set, not edited
};

// ---------------------------------------------------------------------------
// Buttons

class ButtonPeer : public FocusPeer<TButtonPeer> {
public:
    ButtonPeer(TControlEvents &events, TControlPeer &parent) : FocusPeer(events)
    {
        create(L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, parent);
    }
    void SetText(const String &text) override { SetWindowTextW(m_hwnd, wide(text).c_str()); }
    void Click() override { SendMessageW(m_hwnd, BM_CLICK, 0, 0); }
    void command(WORD code) override
    {
        if (code == BN_CLICKED)
            m_events.Clicked();
    }
};

// A flat button that draws its glyph and never takes the focus, as a speed
// button is no window of the dialog manager's.
const wchar_t *const SpeedButtonClass = L"VantorelSpeedButton";

class SpeedButtonPeer : public ChildPeer<TSpeedButtonPeer> {
public:
    SpeedButtonPeer(TControlEvents &events, TControlPeer &parent) : m_events(events)
    {
        create(SpeedButtonClass, 0, 0, parent);
    }
    void SetGlyph(const TSurface &face, TPixel transparent) override
    {
        m_face = face;
        m_transparent = transparent;
        InvalidateRect(m_hwnd, nullptr, TRUE);
    }
    void Click() override { m_events.Clicked(); }

    void paint(HDC dc)
    {
        RECT rect;
        GetClientRect(m_hwnd, &rect);
        FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(dc, &rect, m_pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        const int offset = m_pressed ? 1 : 0;
        const int left = (rect.right - m_face.Width()) / 2 + offset;
        const int top = (rect.bottom - m_face.Height()) / 2 + offset;
        for (int y = 0; y < m_face.Height(); ++y)
            for (int x = 0; x < m_face.Width(); ++x)
                if (m_face.Pixel(x, y) != m_transparent)
                    SetPixelV(dc, left + x, top + y, COLORREF(PixelToColor(m_face.Pixel(x, y))));
    }
    void mouse(UINT message, LPARAM lParam)
    {
        RECT rect;
        GetClientRect(m_hwnd, &rect);
        const POINT point{short(LOWORD(lParam)), short(HIWORD(lParam))};
        const bool inside = PtInRect(&rect, point);
        if (message == WM_LBUTTONDOWN) {
            SetCapture(m_hwnd);
            m_down = true;
        } else if (message == WM_LBUTTONUP && m_down) {
            m_down = false;
            ReleaseCapture();
            setPressed(false);
            if (inside)
                m_events.Clicked();
            return;
        }
        setPressed(m_down && inside);
    }
    void cancel()
    {
        m_down = false;
        setPressed(false);
    }

private:
    void setPressed(bool pressed)
    {
        if (pressed != m_pressed) {
            m_pressed = pressed;
            InvalidateRect(m_hwnd, nullptr, FALSE);
        }
    }

    TControlEvents &m_events;
    TSurface m_face;
    TPixel m_transparent = 0;
    bool m_down = false;
    bool m_pressed = false;
};

LRESULT CALLBACK speedButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto *button = dynamic_cast<SpeedButtonPeer *>(peerOf(hwnd));
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (button)
            button->paint(dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_PRINTCLIENT:
        if (button)
            button->paint(HDC(wParam));
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
        if (button)
            button->mouse(message, lParam);
        return 0;
    case WM_CAPTURECHANGED:
        if (button && HWND(lParam) != hwnd)
            button->cancel();
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// ---------------------------------------------------------------------------
// Bitmaps

// A 32-bit top-down DIB section of the given size in a memory device
// context of its own; bits() is null when either could not be made (a
// picture of 8192x8192 pixels takes 256 MiB).
class Dib {
public:
    Dib(int width, int height) : m_width(width), m_height(height)
    {
        if (width <= 0 || height <= 0)
            return;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        m_dc = CreateCompatibleDC(nullptr);
        if (!m_dc)
            return;
        m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &m_bits, nullptr, 0);
        if (!m_bitmap) {
            m_bits = nullptr;
            return;
        }
        m_old = SelectObject(m_dc, m_bitmap);
    }
    ~Dib()
    {
        if (m_bitmap) {
            SelectObject(m_dc, m_old);
            DeleteObject(m_bitmap);
        }
        if (m_dc)
            DeleteDC(m_dc);
    }
    Dib(const Dib &) = delete;
    Dib &operator=(const Dib &) = delete;

    HDC dc() const { return m_dc; }
    uint32_t *bits() const { return static_cast<uint32_t *>(m_bits); }
    int width() const { return m_width; }
    int height() const { return m_height; }
    uint32_t *row(int y) const { return bits() + size_t(y) * size_t(m_width); }

private:
    int m_width;
    int m_height;
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    void *m_bits = nullptr;
};

// A memory device context holding a bitmap in the format of `like`'s, both
// released with the object.
struct CompatibleBitmap {
    CompatibleBitmap(HDC like, int w, int h)
        : dc(CreateCompatibleDC(like)), bitmap(CreateCompatibleBitmap(like, std::max(w, 1), std::max(h, 1))),
          width(w), height(h)
    {
        old = SelectObject(dc, bitmap);
    }
    ~CompatibleBitmap()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    CompatibleBitmap(const CompatibleBitmap &) = delete;
    CompatibleBitmap &operator=(const CompatibleBitmap &) = delete;

    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old = nullptr;
    int width;
    int height;
};

void paintSurface(HDC dc, const TSurface &surface)
{
    if (surface.Empty())
        return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = surface.Width();
    info.bmiHeader.biHeight = -surface.Height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, 0, 0, DWORD(surface.Width()), DWORD(surface.Height()), 0, 0, 0, UINT(surface.Height()),
                      surface.Bits(), &info, DIB_RGB_COLORS);
}

// ---------------------------------------------------------------------------
// Forms

const wchar_t *const FormClass = L"VantorelForm";
constexpr UINT FirstMenuId = 1000;

TKey layerKey(WPARAM key)
{
    switch (key) {
    case VK_LEFT: return vkLeft;
    case VK_RIGHT: return vkRight;
    case VK_UP: return vkUp;
    case VK_DOWN: return vkDown;
    case VK_HOME: return vkHome;
    case VK_END: return vkEnd;
    case VK_ESCAPE: return vkEscape;
    case VK_RETURN: return vkReturn;
    }
    return vkUnknown;
}

class FormPeer : public TFormPeer, public WinPeer {
public:
    explicit FormPeer(TFormEvents &events) : m_events(events)
    {
        adopt(CreateWindowExW(WS_EX_CONTROLPARENT, FormClass, L"", style(), CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance(), nullptr));
        DragAcceptFiles(m_hwnd, TRUE);
    }
    ~FormPeer() override
    {
        if (m_tooltip)
            DestroyWindow(m_tooltip);
        if (m_menu && m_hwnd)
            ::SetMenu(m_hwnd, nullptr);
        if (m_menu)
            DestroyMenu(m_menu);
        // The form's window goes (in ~WinPeer) after the font: nothing of it
        // is drawn any more, and its controls went before it.
        if (m_font)
            DeleteObject(m_font);
    }

    HFONT font() const { return m_font; }

    void SetBounds(const TRect &) override {}
    void SetFocus() override { ::SetFocus(m_hwnd); }
    bool Focused() const override { return GetFocus() == m_hwnd; }
    void SetCaption(const String &caption) override { SetWindowTextW(m_hwnd, wide(caption).c_str()); }
    String Caption() const override { return windowText(m_hwnd); }
    void SetPosition(int left, int top) override
    {
        SetWindowPos(m_hwnd, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    void SetClientSize(int width, int height) override
    {
        m_clientWidth = width;
        m_clientHeight = height;
        RECT rect{0, 0, width, height};
        AdjustWindowRectEx(&rect, style(), m_menu != nullptr, WS_EX_CONTROLPARENT);
        if (IsZoomed(m_hwnd))
            ShowWindow(m_hwnd, SW_RESTORE);
        int windowWidth = rect.right - rect.left;
        int windowHeight = rect.bottom - rect.top;
        SetWindowPos(m_hwnd, nullptr, 0, 0, windowWidth, windowHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // A menu bar that wraps at this width takes more height than one
        // row: ask again until the client area is what was asked. While the
        // menu takes the whole height, how much more it needs is not known:
        // grow until some client area shows, then take what is missing.
        for (int attempt = 0; attempt < 32; ++attempt) {
            RECT client;
            GetClientRect(m_hwnd, &client);
            if ((client.right == width && client.bottom == height) || IsZoomed(m_hwnd))
                break;
            windowWidth += width - client.right;
            windowHeight = client.bottom == 0 && height > 0 ? windowHeight + windowHeight / 2 + 16
                                                          : windowHeight + height - client.bottom;
            SetWindowPos(m_hwnd, nullptr, 0, 0, windowWidth, windowHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    int ClientWidth() const override
    {
        RECT rect;
        GetClientRect(m_hwnd, &rect);
        return rect.right;
    }
    int ClientHeight() const override
    {
        RECT rect;
        GetClientRect(m_hwnd, &rect);
        return rect.bottom;
    }
    void SetFixedBorder(bool fixed) override
    {
        m_fixed = fixed;
        SetWindowLongPtrW(m_hwnd, GWL_STYLE, LONG_PTR(style() | (IsWindowVisible(m_hwnd) ? WS_VISIBLE : 0)));
        SetWindowPos(m_hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    void SetFont(const String &face, int pixelHeight) override
    {
        if (face.empty() || pixelHeight <= 0)
            return;
        // This form's own: another form's font is none of its business.
        const HFONT old = m_font;
        m_font = CreateFontW(-pixelHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, wide(face).c_str());
        EnumChildWindows(
            m_hwnd,
            [](HWND child, LPARAM) -> BOOL {
                useFormFont(child);
                return TRUE;
            },
            0);
        if (old)
            DeleteObject(old);
    }
    void SetMenu(const std::vector<TMenuEntry> &entries) override
    {
        HMENU bar = CreateMenu();
        addEntries(bar, entries);
        ::SetMenu(m_hwnd, bar);
        if (m_menu)
            DestroyMenu(m_menu);
        m_menu = bar;
        if (m_clientWidth > 0 || m_clientHeight > 0)
            SetClientSize(m_clientWidth, m_clientHeight);
    }
    void SetMenuState(int id, bool checked, bool enabled) override
    {
        if (!m_menu)
            return;
        const UINT command = FirstMenuId + UINT(id);
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_STATE;
        if (!GetMenuItemInfoW(m_menu, command, FALSE, &info))
            return;
        info.fState = (checked ? MFS_CHECKED : MFS_UNCHECKED) | (enabled ? MFS_ENABLED : MFS_DISABLED);
        SetMenuItemInfoW(m_menu, command, FALSE, &info);
        DrawMenuBar(m_hwnd);
    }
    void SetTabOrder(const std::vector<TFocusPeer *> &chain) override
    {
        // The dialog manager visits siblings in their z-order: put each
        // after the one before it where they share a parent.
        for (size_t i = 1; i < chain.size(); ++i) {
            const HWND before = hwndOf(*chain[i - 1]);
            const HWND after = hwndOf(*chain[i]);
            if (GetParent(before) == GetParent(after))
                SetWindowPos(after, before, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
    }
    void Show() override
    {
        ShowWindow(m_hwnd, SW_SHOW);
        UpdateWindow(m_hwnd);
        SetForegroundWindow(m_hwnd);
    }
    void Hide() override { ShowWindow(m_hwnd, SW_HIDE); }
    bool Visible() const override { return IsWindowVisible(m_hwnd); }
    void BringToFront() override
    {
        ShowWindow(m_hwnd, IsIconic(m_hwnd) ? SW_RESTORE : SW_SHOW);
        BringWindowToTop(m_hwnd);
        SetForegroundWindow(m_hwnd);
    }
    void Maximize() override { ShowWindow(m_hwnd, SW_MAXIMIZE); }
    void Restore() override { ShowWindow(m_hwnd, SW_RESTORE); }
    void SurfaceChanged(const TRect &area) override
    {
        const RECT rect = winRect(area);
        InvalidateRect(m_hwnd, &rect, FALSE);
    }
    TSurface ClientImage() override;
    void ShowHint(const String &text, TPoint at) override
    {
        if (!m_tooltip)
            makeTooltip();
        std::wstring wtext = wide(text);
        TOOLINFOW tool = toolInfo();
        tool.lpszText = wtext.data();
        SendMessageW(m_tooltip, TTM_UPDATETIPTEXTW, 0, LPARAM(&tool));
        // Where a tooltip goes: below and right of the pointer.
        POINT point{at.X + 12, at.Y + 20};
        ClientToScreen(m_hwnd, &point);
        SendMessageW(m_tooltip, TTM_TRACKPOSITION, 0, MAKELPARAM(point.x, point.y));
        SendMessageW(m_tooltip, TTM_TRACKACTIVATE, TRUE, LPARAM(&tool));
        // Its text is also its window's, where a screen reader (and a
        // test) finds it.
        SetWindowTextW(m_tooltip, wtext.c_str());
    }
    void HideHint() override
    {
        if (!m_tooltip)
            return;
        TOOLINFOW tool = toolInfo();
        SendMessageW(m_tooltip, TTM_TRACKACTIVATE, FALSE, LPARAM(&tool));
    }

    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

private:
    DWORD style() const
    {
        DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPCHILDREN;
        if (!m_fixed)
            style |= WS_THICKFRAME;
        return style;
    }
    void addEntries(HMENU menu, const std::vector<TMenuEntry> &entries)
    {
        for (const TMenuEntry &entry : entries) {
            std::wstring caption = wide(entry.Caption);
            MENUITEMINFOW info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE;
            info.wID = FirstMenuId + UINT(entry.Id);
            info.fState = (entry.Checked ? MFS_CHECKED : MFS_UNCHECKED) | (entry.Enabled ? MFS_ENABLED : MFS_DISABLED);
            if (entry.Kind == TMenuEntry::Separator) {
                info.fType = MFT_SEPARATOR;
            } else {
                info.fMask |= MIIM_STRING;
                info.fType = entry.Kind == TMenuEntry::Radio ? MFT_RADIOCHECK : MFT_STRING;
                info.dwTypeData = caption.data();
            }
            if (entry.Kind == TMenuEntry::Submenu) {
                info.fMask |= MIIM_SUBMENU;
                info.hSubMenu = CreatePopupMenu();
                addEntries(info.hSubMenu, entry.Items);
            }
            InsertMenuItemW(menu, UINT(GetMenuItemCount(menu)), TRUE, &info);
        }
    }
    void dropped(HDROP drop)
    {
        TStrings files;
        const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            const UINT length = DragQueryFileW(drop, i, nullptr, 0);
            std::wstring name(length + 1, L'\0');
            DragQueryFileW(drop, i, name.data(), length + 1);
            files.push_back(narrow(name.data(), length));
        }
        DragFinish(drop);
        files = m_events.DroppableFiles(files);
        if (!files.empty())
            m_events.FilesDropped(files);
    }
    void makeTooltip()
    {
        m_tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hwnd, nullptr,
                                    instance(), nullptr);
        TOOLINFOW tool = toolInfo();
        tool.lpszText = const_cast<wchar_t *>(L"");
        SendMessageW(m_tooltip, TTM_ADDTOOLW, 0, LPARAM(&tool));
        // Several lines, each as wide as it needs.
        SendMessageW(m_tooltip, TTM_SETMAXTIPWIDTH, 0, 4096);
    }
    TOOLINFOW toolInfo() const
    {
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
        tool.hwnd = m_hwnd;
        tool.uId = 1;
        return tool;
    }
    TPoint point(LPARAM lParam) const { return TPoint{short(LOWORD(lParam)), short(HIWORD(lParam))}; }

    TFormEvents &m_events;
    HMENU m_menu = nullptr;
    HFONT m_font = nullptr;     // the controls' font, this form's own
    HWND m_tooltip = nullptr;   // made at the first hint
    bool m_fixed = false;
    bool m_tracking = false;    // the mouse's leaving is being watched
    int m_clientWidth = 0;
    int m_clientHeight = 0;
};

HFONT formFontOf(HWND hwnd)
{
    auto *form = dynamic_cast<FormPeer *>(peerOf(GetAncestor(hwnd, GA_ROOT)));
    return form ? form->font() : nullptr;
}

LRESULT FormPeer::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        const TSurface &surface = m_events.Paint();
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(m_hwnd, &ps);
        paintSurface(dc, surface);
        EndPaint(m_hwnd, &ps);
        return 0;
    }
    case WM_PRINTCLIENT:
        paintSurface(HDC(wParam), m_events.Paint());
        return 0;
    case WM_ERASEBKGND:
        return 1;  // the surface covers the whole client area
    case WM_GETMINMAXINFO: {
        // Any size the layer asks for, whatever the screen: the command
        // line's picture may be 8192 pixels on a side, or 1.
        auto *info = reinterpret_cast<MINMAXINFO *>(lParam);
        info->ptMinTrackSize = POINT{1, 1};
        info->ptMaxTrackSize = POINT{32767, 32767};
        return 0;
    }
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED)
            m_events.Resized();
        return 0;
    case WM_CLOSE:
        m_events.CloseRequested();
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            m_events.ActiveChanged(false);
        } else if (!HIWORD(wParam)) {
            m_events.ActiveChanged(true);
            // Keys go somewhere in the window: to the window itself when
            // the layer gave no control the focus.
            const HWND focus = GetFocus();
            if (!focus || GetAncestor(focus, GA_ROOT) != m_hwnd)
                ::SetFocus(m_hwnd);
        }
        return 0;
    case WM_GETDLGCODE:
        // The window itself has the focus: its arrow keys are its own.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN: {
        const TKey key = layerKey(wParam);
        if (key != vkUnknown && m_events.KeyDown(key))
            return 0;
        break;
    }
    case WM_MOUSEMOVE:
        if (!m_tracking) {
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, m_hwnd, 0};
            m_tracking = TrackMouseEvent(&track);
        }
        m_events.MouseMoved(point(lParam));
        return 0;
    case WM_MOUSELEAVE:
        m_tracking = false;
        m_events.MouseLeft();
        return 0;
    case WM_LBUTTONDOWN:
        m_events.MouseDown(TMouseButton::Left, point(lParam));
        return 0;
    case WM_RBUTTONDOWN:
        m_events.MouseDown(TMouseButton::Right, point(lParam));
        return 0;
    case WM_MBUTTONDOWN:
        m_events.MouseDown(TMouseButton::Middle, point(lParam));
        return 0;
    case WM_COMMAND: {
        const HWND control = HWND(lParam);
        if (control) {
            if (WinPeer *peer = peerOf(control))
                peer->command(HIWORD(wParam));
        } else if (HIWORD(wParam) == 0 && LOWORD(wParam) >= FirstMenuId) {
            m_events.MenuClicked(int(LOWORD(wParam) - FirstMenuId));
        }
        return 0;
    }
    case WM_CTLCOLORSTATIC:
        // Labels take their panel's colour.
        SetBkColor(HDC(wParam), GetSysColor(COLOR_BTNFACE));
        return LRESULT(GetSysColorBrush(COLOR_BTNFACE));
    case WM_DROPFILES:
        dropped(HDROP(wParam));
        return 0;
    }
    return DefWindowProcW(m_hwnd, message, wParam, lParam);
}

TSurface FormPeer::ClientImage()
{
    const int width = ClientWidth();
    const int height = ClientHeight();
    if (width <= 0 || height <= 0)
        return TSurface(std::max(width, 0), std::max(height, 0));
    const Dib dib(width, height);
    if (!dib.bits())
        return TSurface();
    // The surface first, then every child as it paints itself, parents
    // before the controls they hold.
    paintSurface(dib.dc(), m_events.Paint());
    struct Printing {
        HWND form;
        HDC dc;
    } printing{m_hwnd, dib.dc()};
    EnumChildWindows(
        m_hwnd,
        [](HWND child, LPARAM data) -> BOOL {
            const auto *p = reinterpret_cast<const Printing *>(data);
            // Hidden with its form (the command line's picture), not of its own.
            if (!(GetWindowLongPtrW(child, GWL_STYLE) & WS_VISIBLE))
                return TRUE;
            RECT rect;
            GetWindowRect(child, &rect);
            MapWindowPoints(nullptr, p->form, reinterpret_cast<POINT *>(&rect), 2);
            // Each child prints at its own origin, as it paints on the
            // screen, into a copy of what lies under it: a control may clip
            // to its client rectangle taken as device units, and would print
            // nothing at a shifted viewport (Wine's labels do). Its frame
            // first, where the system prints one (Wine prints none), then
            // its client area on its own, at its place within the frame.
            RECT client;
            GetClientRect(child, &client);
            POINT inset{0, 0};
            MapWindowPoints(child, p->form, &inset, 1);
            inset.x -= rect.left;
            inset.y -= rect.top;
            const CompatibleBitmap whole(p->dc, rect.right - rect.left, rect.bottom - rect.top);
            BitBlt(whole.dc, 0, 0, whole.width, whole.height, p->dc, rect.left, rect.top, SRCCOPY);
            SendMessageW(child, WM_PRINT, WPARAM(whole.dc), PRF_NONCLIENT);
            const CompatibleBitmap inner(p->dc, client.right, client.bottom);
            BitBlt(inner.dc, 0, 0, inner.width, inner.height, whole.dc, inset.x, inset.y, SRCCOPY);
            SendMessageW(child, WM_ERASEBKGND, WPARAM(inner.dc), 0);
            SendMessageW(child, WM_PRINTCLIENT, WPARAM(inner.dc), PRF_CLIENT | PRF_ERASEBKGND);
            BitBlt(whole.dc, inset.x, inset.y, inner.width, inner.height, inner.dc, 0, 0, SRCCOPY);
            BitBlt(p->dc, rect.left, rect.top, whole.width, whole.height, whole.dc, 0, 0, SRCCOPY);
            return TRUE;
        },
        LPARAM(&printing));
    GdiFlush();
    TSurface image(width, height);
    for (int y = 0; y < height; ++y) {
        const uint32_t *row = dib.row(y);
        TPixel *out = image.Row(y);
        for (int x = 0; x < width; ++x)
            out[x] = row[x] | 0xFF000000u;
    }
    return image;
}

LRESULT CALLBACK formProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (auto *form = dynamic_cast<FormPeer *>(peerOf(hwnd)))
        return form->handle(message, wParam, lParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT forwardToForm(UINT message, WPARAM wParam, LPARAM lParam, LRESULT otherwise)
{
    const HWND control = HWND(lParam);
    if (!control)
        return otherwise;
    const HWND root = GetAncestor(control, GA_ROOT);
    if (auto *form = dynamic_cast<FormPeer *>(peerOf(root)))
        return form->handle(message, wParam, lParam);
    return otherwise;
}

// ---------------------------------------------------------------------------
// Posted calls and timers: a message-only window runs the calls in the
// order they came, and takes the timers' ticks.

constexpr UINT PostedCall = WM_APP + 1;

class TimerPeer;
// The running timers, by the id the system knows them by.
std::map<UINT_PTR, TimerPeer *> &timers()
{
    static std::map<UINT_PTR, TimerPeer *> all;
    return all;
}

class TimerPeer : public TTimerPeer {
public:
    TimerPeer(HWND window, UINT_PTR id, int milliseconds, TTimerEvents &events)
        : m_window(window), m_id(id), m_events(events)
    {
        timers()[id] = this;
        SetTimer(window, id, UINT(milliseconds), nullptr);
    }
    ~TimerPeer() override { Stop(); }
    void Stop() override
    {
        KillTimer(m_window, m_id);
        timers().erase(m_id);
    }
    void tick() { m_events.Tick(); }

private:
    HWND m_window;
    UINT_PTR m_id;
    TTimerEvents &m_events;
};

LRESULT CALLBACK postProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER) {
        // A tick already queued for a timer that was stopped finds nobody.
        const auto found = timers().find(UINT_PTR(wParam));
        if (found != timers().end())
            found->second->tick();
        return 0;
    }
    if (message == PostedCall) {
        std::unique_ptr<std::function<void()>> call(reinterpret_cast<std::function<void()> *>(lParam));
        (*call)();
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// ---------------------------------------------------------------------------
// Text on a surface: the system's message font, drawn by GDI onto a copy of
// the part of the surface the text covers.

class TextRenderer : public TTextRenderer {
public:
    ~TextRenderer() override { release(); }
    void release()
    {
        for (HFONT &font : m_fonts)
            if (font) {
                DeleteObject(font);
                font = nullptr;
            }
    }
    TSize Measure(const TFontSpec &spec, const std::string &text) override
    {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, font(spec));
        const std::wstring wtext = wide(text);
        SIZE size{};
        GetTextExtentPoint32W(dc, wtext.c_str(), int(wtext.size()), &size);
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, old);
        DeleteDC(dc);
        return TSize{int(size.cx), int(metrics.tmHeight)};
    }
    void Draw(TSurface &surface, TPoint at, const std::string &text, const TFontSpec &spec, TColor color,
                  const TRect &clip) override
    {
        const TSize extent = Measure(spec, text);
        // Some letters reach past their advance: a little room on each side.
        const int slack = std::max(2, extent.cy / 4);
        const TRect area = Intersection(Intersection(TRect{at.X - slack, at.Y, extent.cx + 2 * slack, extent.cy}, clip),
                                        TRect{0, 0, surface.Width(), surface.Height()});
        if (area.Empty())
            return;
        const Dib dib(area.Width, area.Height);
        if (!dib.bits())
            return;
        for (int y = 0; y < area.Height; ++y)
            std::copy(surface.Row(area.Top + y) + area.Left, surface.Row(area.Top + y) + area.Right(), dib.row(y));
        HGDIOBJ old = SelectObject(dib.dc(), font(spec));
        SetBkMode(dib.dc(), TRANSPARENT);
        SetTextColor(dib.dc(), COLORREF(color));
        const std::wstring wtext = wide(text);
        TextOutW(dib.dc(), at.X - area.Left, at.Y - area.Top, wtext.c_str(), int(wtext.size()));
        GdiFlush();
        SelectObject(dib.dc(), old);
        for (int y = 0; y < area.Height; ++y) {
            const uint32_t *row = dib.row(y);
            TPixel *out = surface.Row(area.Top + y) + area.Left;
            for (int x = 0; x < area.Width; ++x)
                out[x] = row[x] | 0xFF000000u;
        }
    }

private:
    HFONT font(const TFontSpec &spec)
    {
        HFONT &font = m_fonts[spec.Bold ? 1 : 0];
        if (!font) {
            NONCLIENTMETRICSW metrics{};
            metrics.cbSize = sizeof metrics;
            LOGFONTW face{};
            if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
                face = metrics.lfMessageFont;
            else
                GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof face, &face);
            if (spec.Bold)
                face.lfWeight = FW_BOLD;
            font = CreateFontIndirectW(&face);
        }
        return font;
    }

    HFONT m_fonts[2] = {};  // regular and bold, made when first asked for
};

// ---------------------------------------------------------------------------
// PNG through the Windows Imaging Component

template <class T>
struct ComPtr {
    T *p = nullptr;
    ~ComPtr()
    {
        if (p)
            p->Release();
    }
    T **operator&() { return &p; }
    T *operator->() const { return p; }
};

std::optional<std::vector<uint8_t>> encodePng(const TSurface &picture)
{
    if (picture.Empty())
        return std::nullopt;
    const bool comStarted = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    std::optional<std::vector<uint8_t>> png;
    {
        ComPtr<IWICImagingFactory> factory;
        ComPtr<IStream> stream;
        ComPtr<IWICBitmapEncoder> encoder;
        ComPtr<IWICBitmapFrameEncode> frame;
        // Rows of 24-bit B, G, R: what every PNG encoder takes.
        const UINT width = UINT(picture.Width()), height = UINT(picture.Height());
        const UINT stride = (width * 3 + 3) & ~3u;
        std::vector<BYTE> rows(size_t(stride) * height);
        for (UINT y = 0; y < height; ++y)
            for (UINT x = 0; x < width; ++x) {
                const TPixel pixel = picture.Pixel(int(x), int(y));
                BYTE *out = &rows[size_t(y) * stride + size_t(x) * 3];
                out[0] = BYTE(pixel), out[1] = BYTE(pixel >> 8), out[2] = BYTE(pixel >> 16);
            }
        WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
        const bool encoded =
            SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                       reinterpret_cast<void **>(&factory)))
            && SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))
            && SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder))
            && SUCCEEDED(encoder->Initialize(stream.p, WICBitmapEncoderNoCache))
            && SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr))
            && SUCCEEDED(frame->SetSize(width, height)) && SUCCEEDED(frame->SetPixelFormat(&format))
            && IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)
            && SUCCEEDED(frame->WritePixels(height, stride, UINT(rows.size()), rows.data()))
            && SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
        HGLOBAL memory = nullptr;
        STATSTG stat{};
        if (encoded && SUCCEEDED(GetHGlobalFromStream(stream.p, &memory))
            && SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME))) {
            const auto *bytes = static_cast<const uint8_t *>(GlobalLock(memory));
            if (bytes) {
                png.emplace(bytes, bytes + size_t(stat.cbSize.QuadPart));
                GlobalUnlock(memory);
            }
        }
    }
    if (comStarted)
        CoUninitialize();
    return png;
}

// ---------------------------------------------------------------------------
// The file dialogs are in win32_filedialog.cpp.

HWND ownerWindow(TFormPeer *owner)
{
    return owner ? hwndOf(*owner) : nullptr;
}

// ---------------------------------------------------------------------------
// The platform

class Win32Platform : public TPlatform {
public:
    void Initialize(int *, char **, bool) override
    {
        if (m_postWindow)
            return;
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
        InitCommonControlsEx(&controls);
        registerClass(FormClass, formProc, LoadCursorW(nullptr, IDC_ARROW), true);
        registerClass(PanelClass, panelProc, LoadCursorW(nullptr, IDC_ARROW), false);
        registerClass(SpeedButtonClass, speedButtonProc, LoadCursorW(nullptr, IDC_ARROW), false);
        registerClass(L"VantorelPost", postProc, nullptr, false);
        m_postWindow = CreateWindowExW(0, L"VantorelPost", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance(), nullptr);
    }
    void Finalize() override
    {
        if (m_postWindow) {
            // Calls still waiting are dropped with their window's messages.
            MSG msg;
            while (PeekMessageW(&msg, m_postWindow, PostedCall, PostedCall, PM_REMOVE))
                delete reinterpret_cast<std::function<void()> *>(msg.lParam);
            DestroyWindow(m_postWindow);
            m_postWindow = nullptr;
        }
        m_text.release();
    }

    std::unique_ptr<TFormPeer> CreateFormPeer(TFormEvents &events) override
    {
        return std::make_unique<FormPeer>(events);
    }
    std::unique_ptr<TPanelPeer> CreatePanelPeer(TControlPeer &parent) override
    {
        return std::make_unique<PanelPeer>(parent);
    }
    std::unique_ptr<TLabelPeer> CreateLabelPeer(TControlPeer &parent) override
    {
        return std::make_unique<LabelPeer>(parent);
    }
    std::unique_ptr<TMemoPeer> CreateMemoPeer(TControlEvents &events, TControlPeer &parent) override
    {
        return std::make_unique<MemoPeer>(events, parent);
    }
    std::unique_ptr<TButtonPeer> CreateButtonPeer(TControlEvents &events, TControlPeer &parent) override
    {
        return std::make_unique<ButtonPeer>(events, parent);
    }
    std::unique_ptr<TSpeedButtonPeer> CreateSpeedButtonPeer(TControlEvents &events, TControlPeer &parent) override
    {
        return std::make_unique<SpeedButtonPeer>(events, parent);
    }
    std::unique_ptr<TTimerPeer> CreateTimer(int milliseconds, TTimerEvents &events) override
    {
        return std::make_unique<TimerPeer>(m_postWindow, ++m_lastTimer, milliseconds, events);
    }

    void Run() override
    {
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0)
            dispatch(msg);
    }
    void Quit() override { PostQuitMessage(0); }
    void ProcessMessages() override
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // The run is over: leave that to the loop that waits for it.
                PostQuitMessage(int(msg.wParam));
                return;
            }
            dispatch(msg);
        }
    }
    void Post(std::function<void()> call) override
    {
        auto *posted = new std::function<void()>(std::move(call));
        if (!m_postWindow || !PostMessageW(m_postWindow, PostedCall, 0, LPARAM(posted)))
            delete posted;
    }

    TFileDialogResult ExecuteOpenDialog(const TFileDialogOptions &options, TFormPeer *owner) override
    {
        return win32::ExecuteFileDialog(options, ownerWindow(owner), false);
    }
    TFileDialogResult ExecuteSaveDialog(const TFileDialogOptions &options, TFormPeer *owner) override
    {
        return win32::ExecuteFileDialog(options, ownerWindow(owner), true);
    }

    void ShowMessageBox(TMessageKind kind, const String &caption, const String &text, TFormPeer *owner) override
    {
        const HWND parent = ownerWindow(owner);
        MessageBoxW(parent && IsWindowVisible(parent) ? parent : nullptr, wide(text).c_str(), wide(caption).c_str(),
                    MB_OK | (kind == TMessageKind::Error ? MB_ICONERROR : 0));
    }

    std::optional<std::vector<uint8_t>> EncodePng(const TSurface &picture) override { return encodePng(picture); }

    TTextRenderer &TextRenderer() override { return m_text; }

    String ApplicationTitle() const override
    {
        // The program's file name without its folder and extension.
        wchar_t path[MAX_PATH] = {};
        const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
        std::wstring name(path, length);
        name = name.substr(name.find_last_of(L"\\/") + 1);
        if (const size_t dot = name.find_last_of(L'.'); dot != std::wstring::npos)
            name.resize(dot);
        return narrow(name);
    }

    TColor SystemColor(TSystemColor color) const override
    {
        int index = COLOR_BTNFACE;
        switch (color) {
        case TSystemColor::BtnFace:
            break;
        case TSystemColor::BtnShadow:
            index = COLOR_BTNSHADOW;
            break;
        case TSystemColor::BtnHighlight:
            index = COLOR_BTNHIGHLIGHT;
            break;
        case TSystemColor::WindowText:
            index = COLOR_WINDOWTEXT;
            break;
        case TSystemColor::GrayText:
            index = COLOR_GRAYTEXT;
            break;
        }
        return TColor(GetSysColor(index));
    }

private:
    static void registerClass(const wchar_t *name, WNDPROC proc, HCURSOR cursor, bool icon)
    {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = proc;
        windowClass.hInstance = instance();
        windowClass.hCursor = cursor;
        windowClass.lpszClassName = name;
        if (icon) {
            windowClass.hIcon = LoadIconW(instance(), L"MAINICON");
            windowClass.hIconSm = windowClass.hIcon;
        }
        RegisterClassExW(&windowClass);
    }
    static void dispatch(MSG &msg)
    {
        // Tab and the arrow keys move between the form's controls, as in a
        // dialog box.
        const HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
        if (root && dynamic_cast<FormPeer *>(peerOf(root)) && IsDialogMessageW(root, &msg))
            return;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }

    HWND m_postWindow = nullptr;
    UINT_PTR m_lastTimer = 0;
    class TextRenderer m_text;
};

} // namespace

namespace win32 {

HWND peerWindow(const TControlPeer *peer)
{
    auto *window = dynamic_cast<const WinPeer *>(peer);
    return window ? window->hwnd() : nullptr;
}

} // namespace win32

TPlatform &Platform()
{
    static Win32Platform *const platform = new Win32Platform;
    return *platform;
}

} // namespace vcl
