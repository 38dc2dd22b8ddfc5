// The progress window: a topmost popup that is never activated, painted on the showing thread.
#include <windows.h>

#include <algorithm>
#include <cmath>

#include "desktop/editor_automation.h"
#include "last_error.h"
#include "progress_window.h"
#include "wide_text.h"

namespace desktop::win32 {
namespace {

// Window size in pixels; show() places the window 16 px in from the bottom-right corner of the
// work area.
constexpr int width = 460;      // px
constexpr int height = 56;      // px
constexpr int margin = 10;      // px
constexpr int bar_height = 10;  // px

// Fills the client area with white, then draws the text in the upper band and a framed bar below
// it, filled by done(). The object comes from GWLP_USERDATA; while that is null, only the white
// background is painted.
void paint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    const auto* painted =
        reinterpret_cast<const Win32ProgressWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    if (painted) {
        HGDIOBJ previous = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        SetBkMode(dc, TRANSPARENT);
        // The text band ends half a margin (5 px) above the bar's top edge, so a long line is cut
        // with an ellipsis instead of running into the bar.
        RECT line{margin, margin, client.right - margin, client.bottom - margin - bar_height - margin / 2};
        DrawTextW(dc, painted->text().c_str(), static_cast<int>(painted->text().size()), &line,
                  DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
        SelectObject(dc, previous);
        RECT bar{margin, client.bottom - margin - bar_height, client.right - margin, client.bottom - margin};
        FrameRect(dc, &bar, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        // done is clamped to 0..1, and the fill sits 2 px inside the frame. For a bar 440 px wide,
        // done 0.5 fills lround(0.5 * 436) = 218 px.
        const double done = std::clamp(painted->done(), 0.0, 1.0);
        RECT filled{bar.left + 2, bar.top + 2,
                    bar.left + 2 + static_cast<LONG>(std::lround(done * (bar.right - bar.left - 4))),
                    bar.bottom - 2};
        // At done 0 the fill is empty, so FillRect is skipped.
        if (filled.right > filled.left)
            FillRect(dc, &filled, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    EndPaint(window, &ps);
}

LRESULT CALLBACK progress_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        // Refusing activation on a click leaves the focus with whatever window has it.
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        case WM_PAINT:
            paint(window);
            return 0;
        default:
            return DefWindowProcW(window, message, wparam, lparam);
    }
}

void register_class(const char* who) {
    // Registration is done once per process; a class that is already registered counts as done.
    static bool registered = false;
    if (registered) return;
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = progress_procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.lpszClassName = progress_window_class;
    if (!RegisterClassExW(&window_class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        throw AutomationError(last_call_failure(who, "RegisterClassExW"));
    registered = true;
}

// Handles what the window's queue holds (paint, non-client messages), never waiting.
void handle_queued(HWND window) {
    MSG message;
    while (PeekMessageW(&message, window, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace

Win32ProgressWindow::~Win32ProgressWindow() {
    close();
}

// Stores the text and the fraction first, so paint reads the new values. The first call creates
// the window and later calls set its text. Each call then repaints at once and handles the queued
// messages, because this thread runs no message loop.
void Win32ProgressWindow::show(const Progress& progress) {
    const char* who = "ProgressWindow::show";
    text_ = widen(progress.text);
    done_ = progress.done;
    if (!window_) {
        register_class(who);
        // The screen size is kept if SPI_GETWORKAREA fails and leaves work unchanged.
        RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        HWND window = CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_TOPMOST | WS_EX_TOOLWINDOW,
                                      progress_window_class, text_.c_str(), WS_POPUP | WS_BORDER,
                                      work.right - width - 16, work.bottom - height - 16, width, height,
                                      nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        if (!window) throw AutomationError(last_call_failure(who, "CreateWindowExW"));
        // Stored before the window is shown, so its first paint finds the object.
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        window_ = window;
        ShowWindow(window, SW_SHOWNOACTIVATE);
    } else if (!SetWindowTextW(static_cast<HWND>(window_), text_.c_str())) {
        throw AutomationError(last_call_failure(who, "SetWindowTextW"));
    }
    HWND window = static_cast<HWND>(window_);
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
    handle_queued(window);
}

// window_ is cleared before DestroyWindow, so a later show() creates a new window; the queue is
// then handled, as in show().
void Win32ProgressWindow::close() {
    if (!window_) return;
    HWND window = static_cast<HWND>(window_);
    window_ = nullptr;
    DestroyWindow(window);
    handle_queued(window);
}

}  // namespace desktop::win32
