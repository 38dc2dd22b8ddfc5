#pragma once
// The menu bar text of the X11 convention (see window_convention.h) and the lookup of an item by
// a menu path (desktop/menu_path.h); free of Xlib so that it is tested on its own.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/menu_path.h"

namespace desktop::x11 {

/// One item of a menu, with its submenu (empty when it opens none).
struct MenuItem {
    std::optional<long long> id;  ///< command identifier; absent for submenus and separators
    bool checked = false;
    std::string label;
    std::vector<MenuItem> submenu;
};

/// The items of the menu bar described by a _ZV_MENUBAR text; throws AutomationError
/// ("_ZV_MENUBAR line <n>: <why>", for the caller to put its own name in front) when the text is
/// malformed.
std::vector<MenuItem> parse_menu_bar(std::string_view text);

/// The item at `path` in `bar`; throws ElementNotFound worded by menu_step_failure()
/// (automation_failures.h) for a missing item or submenu.
const MenuItem& find_menu_item(const std::vector<MenuItem>& bar, const std::vector<MenuStep>& path);

/// The _ZV_MENUBAR text of `bar`, for editors that publish their menus.
std::string format_menu_bar(const std::vector<MenuItem>& bar);

}  // namespace desktop::x11
