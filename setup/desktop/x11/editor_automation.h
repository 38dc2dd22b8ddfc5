#pragma once
// The X11 editor automation; window_convention.h says what it expects of an editor window.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "desktop/editor_automation.h"
#include "x11_display.h"

namespace desktop::x11 {

/// EditorAutomation over one display connection, opened on first use.
class X11EditorAutomation final : public EditorAutomation {
public:
    WindowHandle attach(const std::string& title, const std::string& window_class) override;
    std::size_t count_windows(const std::string& title, const std::string& window_class) override;
    bool is_menu_item_checked(WindowHandle window, const std::string& menu_path) override;
    void click_control(WindowHandle window, const std::string& control) override;
    void set_focus(WindowHandle window) override;
    bool has_focus(WindowHandle window) override;
    IntegrityLevels integrity_levels(WindowHandle window) override;

private:
    Connection& connection(const char* who);
    /// The top-level windows (children of the root or carrying WM_STATE) with this title and class.
    std::vector<Window> top_level_windows(const char* who, const std::string& title,
                                          const std::string& window_class);
    std::unique_ptr<Connection> connection_;
    std::uint64_t focus_given_ = 0;  ///< the window set_focus last saw focused
};

}  // namespace desktop::x11
