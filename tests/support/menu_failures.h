#pragma once
// Menu paths that neither rehearsal editor's menu bar resolves, with the one text both automation
// backends give for each: the X11 test and the Wine test check their backend against this table.
#include <string>

namespace rehearsal_tests {

/// How a menu path fails, and the failure's whole text.
struct MenuFailure {
    enum Kind { not_found, invalid };
    const char* path;
    Kind kind;
    const char* text;
};

/// Both editors have three or four menus, the third holding 55302 and one more item, no submenus.
inline constexpr MenuFailure kMenuFailures[] = {
    {"#5 -> $55302", MenuFailure::not_found,
     "EditorAutomation::is_menu_item_checked: menu path \"#5 -> $55302\": step 1 (#5) names no menu item"},
    {"$55302", MenuFailure::not_found,
     "EditorAutomation::is_menu_item_checked: menu path \"$55302\": step 1 ($55302) names no menu item"},
    {"#2 -> $55399", MenuFailure::not_found,
     "EditorAutomation::is_menu_item_checked: menu path \"#2 -> $55399\": step 2 ($55399) names no menu "
     "item"},
    // The path is shown as parsed, with the arrow's blanks.
    {"#2->#5", MenuFailure::not_found,
     "EditorAutomation::is_menu_item_checked: menu path \"#2 -> #5\": step 2 (#5) names no menu item"},
    {"#2 -> $55302 -> #0", MenuFailure::not_found,
     "EditorAutomation::is_menu_item_checked: menu path \"#2 -> $55302 -> #0\": step 2 ($55302) opens no "
     "submenu"},
    {"#2 -> View", MenuFailure::invalid,
     "EditorAutomation::is_menu_item_checked: menu path \"#2 -> View\": step \"View\" is neither #position "
     "nor $command-id"},
};

}  // namespace rehearsal_tests
