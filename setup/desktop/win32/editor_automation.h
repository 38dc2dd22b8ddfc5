#pragma once
// The editor automation through Win32 windows, menus and SendInput, by these rules:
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
#include <string>

#include "desktop/editor_automation.h"

namespace desktop::win32 {

/// EditorAutomation with Win32 windows, menus and SendInput.
class Win32EditorAutomation final : public EditorAutomation {
public:
    WindowHandle attach(const std::string& title, const std::string& window_class) override;
    std::size_t count_windows(const std::string& title, const std::string& window_class) override;
    bool is_menu_item_checked(WindowHandle window, const std::string& menu_path) override;
    void click_control(WindowHandle window, const std::string& control) override;
    void set_focus(WindowHandle window) override;
    bool has_focus(WindowHandle window) override;
    IntegrityLevels integrity_levels(WindowHandle window) override;

private:
    std::uint64_t focus_given_ = 0;  ///< the window set_focus last saw in the foreground
};

}  // namespace desktop::win32
