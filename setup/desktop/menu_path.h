#pragma once
// Menu paths of the automation layer: steps joined by "->", blanks around the arrow allowed.
// "#N" is the item at zero-based position N at that level, "$ID" the item whose command
// identifier is ID at that level (both decimal). Every step but the last must open a submenu.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace desktop {

/// One step of a menu path.
struct MenuStep {
    enum class By { position, command_id };
    By by;
    std::uint32_t value;  ///< the position or the command identifier
    friend bool operator==(const MenuStep&, const MenuStep&) = default;
};

/// The steps of `path`; throws InvalidMenuPath (quoting the path) when it does not parse.
std::vector<MenuStep> parse_menu_path(std::string_view path);

/// The same, with the refusal's text prefixed by `who` and ": ", as a backend reports it.
std::vector<MenuStep> parse_menu_path(std::string_view path, std::string_view who);

/// The path of `steps` written out: "#2 -> $55302".
std::string format_menu_path(const std::vector<MenuStep>& steps);

}  // namespace desktop
