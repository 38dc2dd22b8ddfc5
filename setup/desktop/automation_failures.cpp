// The failure texts that the X11 and Win32 automation backends share.
#include "automation_failures.h"

#include <cstdio>

namespace desktop {
namespace {

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

std::string top_level_window(std::string_view title, std::string_view window_class) {
    return "top-level window titled " + quoted(title) + " of class " + quoted(window_class);
}

}  // namespace

std::string window_id_text(std::uint64_t window) {
    char text[32];
    // Lower-case hex with a 0x prefix and no padding: 58720263 gives "0x3800007". 32 bytes fit any
    // 64-bit value.
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(window));
    return text;
}

std::string no_top_level_window(std::string_view who, std::string_view title, std::string_view window_class) {
    return std::string(who) + ": no " + top_level_window(title, window_class);
}

std::string several_top_level_windows(std::string_view who, std::string_view title,
                                      std::string_view window_class,
                                      const std::vector<std::uint64_t>& windows) {
    std::string ids;
    // Ids are joined with ", " in the given order. An empty list gives a count of 0 and nothing
    // after the last colon.
    for (std::uint64_t window : windows) ids += (ids.empty() ? "" : ", ") + window_id_text(window);
    return std::string(who) + ": " + std::to_string(windows.size()) + " windows match the " +
           top_level_window(title, window_class) + ": " + ids;
}

std::string no_such_window(std::string_view who, std::uint64_t window) {
    return std::string(who) + ": window " + window_id_text(window) + " does not exist";
}

std::string no_menu_bar(std::string_view who, std::uint64_t window) {
    return std::string(who) + ": window " + window_id_text(window) + " has no menu bar";
}

std::string menu_step_failure(const std::vector<MenuStep>& path, std::size_t index, MenuStepFailure why) {
    // An index past the end shows "?" instead of reading out of range. The shown step number is
    // one-based, so index 0 reads "step 1".
    const std::string step = index < path.size() ? format_menu_path({path[index]}) : "?";
    return "menu path " + quoted(format_menu_path(path)) + ": step " + std::to_string(index + 1) + " (" +
           step + ") " + (why == MenuStepFailure::no_item ? "names no menu item" : "opens no submenu");
}

std::string no_control(std::string_view who, std::uint64_t window, std::string_view control) {
    return std::string(who) + ": window " + window_id_text(window) + " has no control " + quoted(control);
}

std::string control_covered(std::string_view who, std::string_view control, long x, long y) {
    return std::string(who) + ": control " + quoted(control) + " is covered by another window at " +
           std::to_string(x) + "," + std::to_string(y);
}

}  // namespace desktop
