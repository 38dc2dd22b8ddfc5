#pragma once
// The progress window on Windows: a topmost popup that is never activated.
#include <string>

#include "desktop/progress_window.h"

namespace desktop::win32 {

/// The window class of the progress window.
inline constexpr const wchar_t* progress_window_class = L"Zelvane.Progress";

/// ProgressWindow as a popup that Windows never activates: WS_EX_NOACTIVATE | WS_EX_TOPMOST |
/// WS_EX_TOOLWINDOW (no taskbar button), shown with SW_SHOWNOACTIVATE in the bottom-right corner
/// of the work area, and answering WM_MOUSEACTIVATE with MA_NOACTIVATE. It lives on the thread
/// that shows it, which runs no message loop: each show() repaints it and handles the window's
/// queued messages. Its window text is the text it shows.
class Win32ProgressWindow final : public ProgressWindow {
public:
    ~Win32ProgressWindow() override;
    void show(const Progress& progress) override;
    void close() override;
    /// The window while it is up, else nullptr.
    void* window() const { return window_; }
    /// What the window shows now.
    const std::wstring& text() const { return text_; }
    double done() const { return done_; }

private:
    void* window_ = nullptr;  ///< HWND
    std::wstring text_;
    double done_ = 0;
};

}  // namespace desktop::win32
