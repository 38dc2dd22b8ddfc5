#pragma once
// The texts of the failures that both editor-automation backends report, so that X11 and Win32
// word the same failure alike: "who: what failed: why", where who is the seam's operation
// ("EditorAutomation::click_control"). Failures of a platform call are worded by each backend
// (the call and the X error or GetLastError()) in the same form.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "menu_path.h"

namespace desktop {

/// "0x3a00007": a window's id as the failures show it.
std::string window_id_text(std::uint64_t window);

/// "<who>: no top-level window titled "<title>" of class "<class>"".
std::string no_top_level_window(std::string_view who, std::string_view title, std::string_view window_class);

/// "<who>: <n> windows match the top-level window titled "<title>" of class "<class>": <ids>".
std::string several_top_level_windows(std::string_view who, std::string_view title,
                                      std::string_view window_class,
                                      const std::vector<std::uint64_t>& windows);

/// "<who>: window <id> does not exist".
std::string no_such_window(std::string_view who, std::uint64_t window);

/// "<who>: window <id> has no menu bar".
std::string no_menu_bar(std::string_view who, std::uint64_t window);

/// Why a step of a menu path leads nowhere.
enum class MenuStepFailure {
    no_item,     ///< no item at that level has the position or command id
    no_submenu,  ///< the item is there but a later step needs its submenu, and it opens none
};

/// "menu path "<path>": step <n> (<step>) names no menu item" or "... opens no submenu", for
/// step `index` (zero-based) of `path`; the backends put "<who>: " in front. The path is written
/// as format_menu_path() writes it.
std::string menu_step_failure(const std::vector<MenuStep>& path, std::size_t index, MenuStepFailure why);

/// "<who>: window <id> has no control "<control>"".
std::string no_control(std::string_view who, std::uint64_t window, std::string_view control);

/// "<who>: control "<control>" is covered by another window at <x>,<y>" (screen coordinates of
/// the control's centre).
std::string control_covered(std::string_view who, std::string_view control, long x, long y);

}  // namespace desktop
