// The yardstick for start-up on Windows: a bare Win32 window of Vantorel's
// size, with a File menu holding Exit, ending at its first painted frame.
// Timed as a whole process by bench/startup-wine.sh, against
// startup_vantorel.exe.
#include <windows.h>

namespace {

constexpr int ClientSide = 540;  // the form's ClientWidth and ClientHeight
constexpr UINT_PTR ExitCommand = 1;

LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        FillRect(dc, &ps.rcPaint, GetSysColorBrush(COLOR_BTNFACE));
        EndPaint(hwnd, &ps);
        // Once the frame is on the screen, as Vantorel's bench program does.
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
        return 0;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == ExitCommand)
            PostMessageW(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    windowClass.lpszClassName = L"StartupBare";
    if (!RegisterClassW(&windowClass))
        return 1;

    HMENU file = CreatePopupMenu();
    AppendMenuW(file, MF_STRING, ExitCommand, L"E&xit");
    HMENU bar = CreateMenu();
    AppendMenuW(bar, MF_POPUP, UINT_PTR(file), L"&File");

    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT frame{0, 0, ClientSide, ClientSide};
    AdjustWindowRect(&frame, style, TRUE);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Bare", style, CW_USEDEFAULT, CW_USEDEFAULT,
                                  frame.right - frame.left, frame.bottom - frame.top, nullptr, bar, instance, nullptr);
    if (!window)
        return 1;
    ShowWindow(window, show);
    UpdateWindow(window);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
