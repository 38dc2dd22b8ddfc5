#pragma once
// The Win32 backends of the platform seams; desktop.h's factories hand them out.
//
// Editor automation rules:
// - attach: the visible top-level windows (EnumWindows) whose class and title are exactly the
//   ones asked for; none is ElementNotFound, several are ElementAmbiguous.
// - menus: the path (desktop/menu_path.h) is resolved on the window's menu bar (GetMenu). The window gets
//   WM_INITMENU before the bar is read and WM_INITMENUPOPUP before each submenu is read, so that
//   an application that sets its check marks lazily has set them; the last step's MF_CHECKED
//   state (GetMenuState) is the answer.
// - controls: the visible descendants in EnumChildWindows order, named by desktop/control_names.h;
//   their texts are read with WM_GETTEXT, which also works across processes.
// - click: the window is brought to the front, the control's centre must then really show that
//   control (WindowFromPoint), and the click is a real SendInput press and release of the
//   primary button there.
// - focus: the window has the focus when it is the foreground window. set_focus takes the
//   foreground with SetForegroundWindow, attaching to the foreground thread's input
//   (AttachThreadInput) where Windows would otherwise refuse. But once it has given the window
//   the focus, it does not take it back from another program's window that took it since: the
//   user chose that window, and keys typed there would do harm. From the editor's own windows
//   (a popup of its) and from this program's it does take the focus back.
// - integrity levels: from each process's token (TokenIntegrityLevel). An editor whose process or
//   token this process may not open runs elevated, and counts as one level above this process.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "desktop/editor_automation.h"
#include "desktop/key_listener.h"
#include "desktop/keyboard.h"
#include "desktop/progress_window.h"
#include "desktop/shell.h"
#include "desktop/system_info.h"

namespace desktop::win32 {

/// EditorAutomation with Win32 windows, menus and SendInput.
class Win32EditorAutomation final : public EditorAutomation {
public:
    WindowHandle attach(const std::string& title, const std::string& window_class) override;
    bool is_menu_item_checked(WindowHandle window, const std::string& menu_path) override;
    void click_control(WindowHandle window, const std::string& control) override;
    void set_focus(WindowHandle window) override;
    bool has_focus(WindowHandle window) override;
    IntegrityLevels integrity_levels(WindowHandle window) override;

private:
    std::uint64_t focus_given_ = 0;  ///< the window set_focus last saw in the foreground
};

/// The virtual-key code of a key (VK_NUMPAD0.., VK_F1.., 'A'.., VK_CONTROL).
std::uint16_t virtual_key(Key key);

/// Keyboard with SendInput; the events of one call go out in one SendInput call, so nothing
/// else is interleaved with a chord.
class Win32Keyboard final : public Keyboard {
public:
    void send_events(const std::vector<KeyEvent>& events) override;
};

/// KeyListener with a WH_KEYBOARD_LL hook on its own thread and message loop.
class Win32KeyListener final : public KeyListener {
public:
    ~Win32KeyListener() override;
    void start(std::function<void(PressedKey)> on_press) override;
    void stop() override;

private:
    std::thread thread_;
    std::uint32_t thread_id_ = 0;
};

/// Shell with ShellExecuteW "open".
class Win32Shell final : public Shell {
public:
    void open(const std::filesystem::path& file) override;
};

/// SystemInfo with GetUserDefaultUILanguage, GetUserDefaultLocaleName and IsUserAnAdmin.
class Win32SystemInfo final : public SystemInfo {
public:
    std::optional<std::uint16_t> ui_language_id() const override;
    std::optional<std::string> process_locale() const override;
    bool is_admin() const override;
    std::optional<std::filesystem::path> documents_folder() const override;
};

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
