// The Win32 backend of the layer, over the Windows API itself.
//
// Implemented:
//  [x] the application: the message loop, with the dialog manager's Tab and
//      arrow keys; posted calls through a message-only window; exit status
//      from the entry alone
//  [x] forms: a top-level window whose client area shows the form's surface
//      (a 32-bit top-down DIB, painted with SetDIBitsToDevice), a fixed
//      border that only maximizing changes, the menu bar, closing by the
//      close box, Alt+F4 and File > Exit, files dropped from Explorer
//      (WM_DROPFILES: always a copy)
//  [x] panels (a window class of ours, flat or with a bevel), labels
//      (STATIC), the memo (a multiline EDIT: EN_CHANGE, and leaving it for
//      another control of the window), push buttons (BUTTON), speed
//      buttons (a window class of ours that never takes the focus, with its
//      glyph, transparent where the bottom-left pixel's colour is)
//  [x] the open dialog (GetOpenFileNameW: the filter, the starting folder,
//      the last name offered again, the working folder left unchanged)
//  [x] timers (SetTimer on the message-only window)
//  [x] message boxes (MessageBoxW), system colours (GetSysColor), PNG files
//      (the Windows Imaging Component)
//  [ ] the save folders as shortcuts of the open dialog: GetOpenFileNameW
//      has no side panel of ours to fill
#include "vcl/dialogs.h"
#include "vcl/forms.h"

#include "core/utf.h"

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

std::wstring wide(const String &text)
{
    const std::u16string utf16 = utf::utf16FromUtf8(text);
    return std::wstring(utf16.begin(), utf16.end());
}

String narrow(const wchar_t *text, size_t length)
{
    return utf::utf8FromUtf16(std::u16string(text, text + length));
}

String narrow(const std::wstring &text)
{
    return narrow(text.data(), text.size());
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

// ---------------------------------------------------------------------------
// Peers: each owns one window. Messages reach the peer through the window's
// GWLP_USERDATA, which holds the peer (our own classes) or, for the
// system's controls, is looked up by the window's handle.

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
    // WM_COMMAND and WM_DRAWITEM for this control, sent to its parent.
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

HWND hwndOf(TControlPeer &peer)
{
    return dynamic_cast<WinPeer &>(peer).hwnd();
}

// The form's font, shared by its controls: the face and height the form
// was designed with.
HFONT &formFont()
{
    static HFONT font = nullptr;
    return font;
}

void useFormFont(HWND hwnd)
{
    if (formFont())
        SendMessageW(hwnd, WM_SETFONT, WPARAM(formFont()), TRUE);
}

// Messages a control sends its parent go on to the top-level window, which
// hands them to the control's peer: panels hold controls, but the form
// answers for all of them.
LRESULT forwardToPeer(UINT message, WPARAM wParam, LPARAM lParam, LRESULT otherwise);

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
        return forwardToPeer(message, wParam, lParam, DefWindowProcW(hwnd, message, wParam, lParam));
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

class LabelPeer : public ChildPeer<TControlPeer> {
public:
    explicit LabelPeer(TControlPeer &parent) { create(L"STATIC", SS_LEFT | SS_NOPREFIX, 0, parent); }
    void SetText(const String &text) override { SetWindowTextW(m_hwnd, wide(text).c_str()); }
    String Text() const override { return windowText(m_hwnd); }
    void SetAlignment(TAlignment alignment) override
    {
        const LONG_PTR style = GetWindowLongPtrW(m_hwnd, GWL_STYLE) & ~LONG_PTR(SS_LEFT | SS_RIGHT | SS_CENTER);
        SetWindowLongPtrW(m_hwnd, GWL_STYLE, style | LONG_PTR(staticAlignment(alignment)));
        InvalidateRect(m_hwnd, nullptr, TRUE);
    }
    int TextWidth(const String &text) const override
    {
        HDC dc = GetDC(m_hwnd);
        HGDIOBJ old = formFont() ? SelectObject(dc, formFont()) : nullptr;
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
// The memo: a multiline EDIT. Its window procedure is wrapped to see where
// the focus goes when it leaves, and to leave Tab to the dialog manager.

class MemoPeer : public ChildPeer<TControlPeer> {
public:
    MemoPeer(TMemo &memo, TControlPeer &parent) : m_memo(memo), m_parent(hwndOf(parent)) { make(ES_LEFT); }
    void SetText(const String &text) override { SetWindowTextW(m_hwnd, wide(text).c_str()); }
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
        make(align);
        SetWindowPos(m_hwnd, old, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
                     SWP_NOACTIVATE);
        SetText(text);
        DestroyWindow(old);
    }
    bool TabStop() const override { return true; }
    void command(WORD code) override
    {
        if (code == EN_CHANGE)
            m_memo.Change();
    }

private:
    void make(DWORD align)
    {
        m_align = align;
        adopt(CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                              WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN | align,
                              0, 0, 0, 0, m_parent, nullptr, instance(), nullptr));
        useFormFont(m_hwnd);
        m_editProc = WNDPROC(SetWindowLongPtrW(m_hwnd, GWLP_WNDPROC, LONG_PTR(&MemoPeer::proc)));
    }

    static LRESULT CALLBACK proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto *self = dynamic_cast<MemoPeer *>(peerOf(hwnd));
        if (!self)
            return DefWindowProcW(hwnd, message, wParam, lParam);
        const LRESULT result = CallWindowProcW(self->m_editProc, hwnd, message, wParam, lParam);
        if (message == WM_GETDLGCODE) {
            // Tab moves the focus on, as the form's other controls expect;
            // every other key, Enter included, stays the box's.
            const MSG *msg = reinterpret_cast<const MSG *>(lParam);
            if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_TAB)
                return result & ~LRESULT(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTMESSAGE);
        } else if (message == WM_KILLFOCUS) {
            // Left for another control of its own window; a dialog or
            // another program taking the focus is no change of control.
            const HWND now = HWND(wParam);
            if (now && GetAncestor(now, GA_ROOT) == GetAncestor(hwnd, GA_ROOT))
                self->m_memo.DoExit();
        }
        return result;
    }

    TMemo &m_memo;
    HWND m_parent;
    DWORD m_align = ES_LEFT;
    WNDPROC m_editProc = nullptr;
};

// ---------------------------------------------------------------------------
// Buttons

class ButtonPeer : public ChildPeer<TControlPeer> {
public:
    ButtonPeer(TButton &button, TControlPeer &parent) : m_button(button)
    {
        create(L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, parent);
    }
    void SetText(const String &text) override { SetWindowTextW(m_hwnd, wide(text).c_str()); }
    String Text() const override { return windowText(m_hwnd); }
    void Click() override { SendMessageW(m_hwnd, BM_CLICK, 0, 0); }
    bool TabStop() const override { return true; }
    void command(WORD code) override
    {
        if (code == BN_CLICKED)
            m_button.DoClick();
    }

private:
    TButton &m_button;
};

// A flat button that draws its glyph and never takes the focus, as a speed
// button is no window of the dialog manager's.
const wchar_t *const SpeedButtonClass = L"VantorelSpeedButton";

class SpeedButtonPeer : public ChildPeer<TSpeedButtonPeer> {
public:
    SpeedButtonPeer(TSpeedButton &button, TControlPeer &parent) : m_button(button)
    {
        create(SpeedButtonClass, 0, 0, parent);
    }
    void SetGlyph(const TSurface &face, TPixel transparent) override
    {
        m_face = face;
        m_transparent = transparent;
        InvalidateRect(m_hwnd, nullptr, TRUE);
    }
    void Click() override { m_button.DoClick(); }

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
                m_button.DoClick();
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

    TSpeedButton &m_button;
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
// Forms

const wchar_t *const FormClass = L"VantorelForm";
constexpr UINT FirstMenuId = 1000;

class FormPeer : public TFormPeer, public WinPeer {
public:
    explicit FormPeer(TForm &form) : m_form(form)
    {
        adopt(CreateWindowExW(WS_EX_CONTROLPARENT, FormClass, L"", style(), CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance(), nullptr));
        DragAcceptFiles(m_hwnd, TRUE);
    }
    ~FormPeer() override
    {
        if (m_menu && m_hwnd)
            ::SetMenu(m_hwnd, nullptr);
        if (m_menu)
            DestroyMenu(m_menu);
    }

    void SetBounds(const TRect &) override {}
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
        SetWindowPos(m_hwnd, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // A menu bar that wraps at this width takes more height: ask again.
        RECT client;
        GetClientRect(m_hwnd, &client);
        if (client.bottom != height && !IsZoomed(m_hwnd))
            SetWindowPos(m_hwnd, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top + height - client.bottom,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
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
        if (formFont())
            DeleteObject(formFont());
        formFont() = CreateFontW(-pixelHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                 OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                                 wide(face).c_str());
    }
    void SetMenu(TMainMenu &menu) override
    {
        m_items.clear();
        HMENU bar = CreateMenu();
        addItems(bar, menu.Items());
        ::SetMenu(m_hwnd, bar);
        if (m_menu)
            DestroyMenu(m_menu);
        m_menu = bar;
        if (m_clientWidth > 0 || m_clientHeight > 0)
            SetClientSize(m_clientWidth, m_clientHeight);
    }
    void SetTabOrder(const std::vector<TControlPeer *> &chain) override
    {
        // The dialog manager visits siblings in their z-order: put each
        // after the one before it where they share a parent.
        for (size_t i = 1; i < chain.size(); ++i) {
            const HWND before = hwndOf(*chain[i - 1]);
            const HWND after = hwndOf(*chain[i]);
            if (GetParent(before) == GetParent(after))
                SetWindowPos(after, before, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
        m_first = chain.empty() ? nullptr : hwndOf(*chain.front());
    }
    void Show() override
    {
        ShowWindow(m_hwnd, SW_SHOW);
        UpdateWindow(m_hwnd);
        SetForegroundWindow(m_hwnd);
        // A new window puts the focus in its first control in tab order.
        const HWND focus = GetFocus();
        if (m_first && (!focus || focus == m_hwnd || GetAncestor(focus, GA_ROOT) != m_hwnd))
            SetFocus(m_first);
    }
    void Hide() override { ShowWindow(m_hwnd, SW_HIDE); }
    bool Visible() const override { return IsWindowVisible(m_hwnd); }
    void Maximize() override { ShowWindow(m_hwnd, SW_MAXIMIZE); }
    void Restore() override { ShowWindow(m_hwnd, SW_RESTORE); }
    void SurfaceChanged() override { InvalidateRect(m_hwnd, nullptr, FALSE); }
    TSurface ClientImage() override;

    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

private:
    DWORD style() const
    {
        DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPCHILDREN;
        if (!m_fixed)
            style |= WS_THICKFRAME;
        return style;
    }
    void addItems(HMENU menu, const std::vector<TMenuItem *> &items)
    {
        for (TMenuItem *item : items) {
            if (item->IsSeparator()) {
                AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            } else if (!item->Items().empty()) {
                HMENU sub = CreatePopupMenu();
                addItems(sub, item->Items());
                AppendMenuW(menu, MF_POPUP | MF_STRING, UINT_PTR(sub), wide(item->Caption).c_str());
            } else {
                const UINT id = FirstMenuId + UINT(m_items.size());
                m_items.push_back(item);
                AppendMenuW(menu, MF_STRING, id, wide(item->Caption).c_str());
            }
        }
    }
    void paintSurface(HDC dc)
    {
        const TSurface &surface = m_form.Surface();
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
        files = m_form.DroppableFiles(files);
        if (!files.empty())
            m_form.FilesDropped(files);
    }

    TForm &m_form;
    HMENU m_menu = nullptr;
    std::vector<TMenuItem *> m_items;  // the menu's commands, by id from FirstMenuId
    HWND m_first = nullptr;            // the first control in tab order
    HWND m_lastFocus = nullptr;        // the control that had the focus when the window was left
    bool m_fixed = false;
    int m_clientWidth = 0;
    int m_clientHeight = 0;
};

LRESULT FormPeer::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        m_form.SystemPaint();
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(m_hwnd, &ps);
        paintSurface(dc);
        EndPaint(m_hwnd, &ps);
        return 0;
    }
    case WM_PRINTCLIENT:
        m_form.SystemPaint();
        paintSurface(HDC(wParam));
        return 0;
    case WM_ERASEBKGND:
        return 1;  // the surface covers the whole client area
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED)
            m_form.ClientResized();
        return 0;
    case WM_CLOSE:
        ShowWindow(m_hwnd, SW_HIDE);
        m_form.Closed();
        return 0;
    case WM_ACTIVATE:
        // As a dialog box does: the control that had the focus when the
        // window was left (for the file dialog, say) has it again when the
        // window comes back, and at first the first control in tab order.
        if (LOWORD(wParam) == WA_INACTIVE) {
            const HWND focus = GetFocus();
            if (focus && focus != m_hwnd && IsChild(m_hwnd, focus))
                m_lastFocus = focus;
        } else if (!HIWORD(wParam)) {
            const HWND focus = m_lastFocus && IsWindow(m_lastFocus) ? m_lastFocus : m_first;
            if (focus)
                SetFocus(focus);
            else
                SetFocus(m_hwnd);
        }
        return 0;
    case WM_COMMAND: {
        const HWND control = HWND(lParam);
        if (control) {
            if (WinPeer *peer = peerOf(control))
                peer->command(HIWORD(wParam));
        } else if (HIWORD(wParam) == 0 && LOWORD(wParam) >= FirstMenuId
                   && LOWORD(wParam) < FirstMenuId + m_items.size()) {
            m_items[LOWORD(wParam) - FirstMenuId]->Click();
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

// A memory device context holding a bitmap in the format of `like`'s, both
// released with the object.
struct Bitmap {
    Bitmap(HDC like, int w, int h)
        : dc(CreateCompatibleDC(like)), bitmap(CreateCompatibleBitmap(like, w, h)), width(w), height(h)
    {
        old = SelectObject(dc, bitmap);
    }
    ~Bitmap()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    Bitmap(const Bitmap &) = delete;
    Bitmap &operator=(const Bitmap &) = delete;

    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old = nullptr;
    int width;
    int height;
};

TSurface FormPeer::ClientImage()
{
    const int width = ClientWidth();
    const int height = ClientHeight();
    TSurface image(width, height);
    if (width <= 0 || height <= 0)
        return image;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // The surface first, then every child as it paints itself, parents
    // before the controls they hold.
    paintSurface(dc);
    struct Printing {
        HWND form;
        HDC dc;
    } printing{m_hwnd, dc};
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
            const Bitmap whole(p->dc, rect.right - rect.left, rect.bottom - rect.top);
            BitBlt(whole.dc, 0, 0, whole.width, whole.height, p->dc, rect.left, rect.top, SRCCOPY);
            SendMessageW(child, WM_PRINT, WPARAM(whole.dc), PRF_NONCLIENT);
            const Bitmap inner(p->dc, client.right, client.bottom);
            BitBlt(inner.dc, 0, 0, inner.width, inner.height, whole.dc, inset.x, inset.y, SRCCOPY);
            SendMessageW(child, WM_ERASEBKGND, WPARAM(inner.dc), 0);
            SendMessageW(child, WM_PRINTCLIENT, WPARAM(inner.dc), PRF_CLIENT | PRF_ERASEBKGND);
            BitBlt(whole.dc, inset.x, inset.y, inner.width, inner.height, inner.dc, 0, 0, SRCCOPY);
            BitBlt(p->dc, rect.left, rect.top, whole.width, whole.height, whole.dc, 0, 0, SRCCOPY);
            return TRUE;
        },
        LPARAM(&printing));
    GdiFlush();
    const auto *pixels = static_cast<const uint32_t *>(bits);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetPixel(x, y, pixels[size_t(y) * size_t(width) + size_t(x)] | 0xFF000000u);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return image;
}

LRESULT CALLBACK formProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (auto *form = dynamic_cast<FormPeer *>(peerOf(hwnd)))
        return form->handle(message, wParam, lParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT forwardToPeer(UINT message, WPARAM wParam, LPARAM lParam, LRESULT otherwise)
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
// Posted calls: a message-only window runs them in the order they came.

constexpr UINT PostedCall = WM_APP + 1;

// The running timers, by their id, ticking on the same window.
std::map<UINT_PTR, std::function<void()>> &timers()
{
    static std::map<UINT_PTR, std::function<void()>> all;
    return all;
}

LRESULT CALLBACK postProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER) {
        const auto found = timers().find(UINT_PTR(wParam));
        if (found != timers().end()) {
            const std::function<void()> tick = found->second;  // the tick may stop its own timer
            tick();
        }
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

bool writePng(const TSurface &picture, const String &fileName)
{
    const bool comStarted = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    bool opened = false;
    bool written = false;
    const std::wstring name = wide(fileName);
    {
        ComPtr<IWICImagingFactory> factory;
        ComPtr<IWICStream> stream;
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
        opened = !name.empty() && width > 0 && height > 0
            && SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                          reinterpret_cast<void **>(&factory)))
            && SUCCEEDED(factory->CreateStream(&stream)) && SUCCEEDED(stream->InitializeFromFilename(name.c_str(), GENERIC_WRITE));
        written = opened && SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder))
            && SUCCEEDED(encoder->Initialize(stream.p, WICBitmapEncoderNoCache))
            && SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr))
            && SUCCEEDED(frame->SetSize(width, height)) && SUCCEEDED(frame->SetPixelFormat(&format))
            && IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)
            && SUCCEEDED(frame->WritePixels(height, stride, UINT(rows.size()), rows.data()))
            && SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
    }
    // The stream is closed now. What was written of a picture that failed
    // goes, if it is a file of the disk; a file never opened stays as it was.
    if (opened && !written) {
        const DWORD attributes = GetFileAttributesW(name.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
            DeleteFileW(name.c_str());
    }
    if (comStarted)
        CoUninitialize();
    return written;
}

// ---------------------------------------------------------------------------
// The platform

class Win32Platform : public TPlatform {
public:
    void Initialize(int *, char **, bool) override
    {
        if (m_postWindow)
            return;
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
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
        if (formFont()) {
            DeleteObject(formFont());
            formFont() = nullptr;
        }
    }

    std::unique_ptr<TFormPeer> CreateFormPeer(TForm &form) override { return std::make_unique<FormPeer>(form); }
    std::unique_ptr<TPanelPeer> CreatePanelPeer(TPanel &, TControlPeer &parent) override
    {
        return std::make_unique<PanelPeer>(parent);
    }
    std::unique_ptr<TControlPeer> CreateLabelPeer(TLabel &, TControlPeer &parent) override
    {
        return std::make_unique<LabelPeer>(parent);
    }
    std::unique_ptr<TControlPeer> CreateMemoPeer(TMemo &memo, TControlPeer &parent) override
    {
        return std::make_unique<MemoPeer>(memo, parent);
    }
    std::unique_ptr<TControlPeer> CreateButtonPeer(TButton &button, TControlPeer &parent) override
    {
        return std::make_unique<ButtonPeer>(button, parent);
    }
    std::unique_ptr<TSpeedButtonPeer> CreateSpeedButtonPeer(TSpeedButton &button, TControlPeer &parent) override
    {
        return std::make_unique<SpeedButtonPeer>(button, parent);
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

    int StartTimer(int milliseconds, std::function<void()> tick) override
    {
        const UINT_PTR id = ++m_lastTimer;
        timers()[id] = std::move(tick);
        SetTimer(m_postWindow, id, UINT(milliseconds), nullptr);
        return int(id);
    }
    void StopTimer(int timer) override
    {
        KillTimer(m_postWindow, UINT_PTR(timer));
        timers().erase(UINT_PTR(timer));
    }

    String ExecuteOpenDialog(const TOpenDialog &dialog, TForm *owner) override
    {
        // "Description|*.EXT" as the dialog takes it: NUL between the parts,
        // two at the end.
        std::wstring filter;
        for (const auto &[description, patterns] : dialog.FilterEntries()) {
            filter += wide(description) + L'\0';
            for (size_t i = 0; i < patterns.size(); ++i)
                filter += (i ? L";" : L"") + wide(patterns[i]);
            filter += L'\0';
        }
        filter += L'\0';
        std::wstring file(32768, L'\0');
        const std::wstring last = wide(dialog.FileName);
        std::copy(last.begin(), last.begin() + std::ptrdiff_t(std::min(last.size(), file.size() - 1)), file.begin());
        const std::wstring folder = wide(dialog.OpeningFolder());

        OPENFILENAMEW ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = owner ? hwndOf(*owner->FormPeer()) : nullptr;
        ofn.lpstrFilter = filter.c_str();
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file.data();
        ofn.nMaxFile = DWORD(file.size());
        ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
        // A typed name need not exist, and the working folder stays where it is.
        ofn.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR;
        if (!GetOpenFileNameW(&ofn))
            return {};
        return narrow(file.c_str(), wcslen(file.c_str()));
    }

    void ShowMessageBox(TMessageKind kind, const String &caption, const String &text, TForm *owner) override
    {
        const HWND parent = owner ? hwndOf(*owner->FormPeer()) : nullptr;
        MessageBoxW(parent && IsWindowVisible(parent) ? parent : nullptr, wide(text).c_str(), wide(caption).c_str(),
                    MB_OK | (kind == TMessageKind::Error ? MB_ICONERROR : 0));
    }

    bool SavePng(const TSurface &picture, const String &fileName) override { return writePng(picture, fileName); }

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
        if (color == TSystemColor::BtnShadow)
            index = COLOR_BTNSHADOW;
        else if (color == TSystemColor::BtnHighlight)
            index = COLOR_BTNHIGHLIGHT;
        return TColor(GetSysColor(index));
    }

private:
    UINT_PTR m_lastTimer = 0;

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
};

} // namespace

TPlatform &Platform()
{
    static Win32Platform *const platform = new Win32Platform;
    return *platform;
}

} // namespace vcl
