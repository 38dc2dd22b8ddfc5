// The menu-path parser: "#N" and "$ID" steps joined by "->".
#include "menu_path.h"

#include <string>

#include "desktop/editor_automation.h"

namespace desktop {
namespace {

// Only spaces and tabs are trimmed, from both ends: " #2 " becomes "#2".
std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

[[noreturn]] void reject(std::string_view path, const std::string& why) {
    throw InvalidMenuPath("menu path \"" + std::string(path) + "\": " + why);
}

// A step needs its marker and at least one digit; signs, blanks and other characters are refused,
// while leading zeros are kept ("#007" is 7). The range check after each digit keeps the 64-bit
// value from overflowing: "$4294967296" is refused at its last digit.
MenuStep parse_step(std::string_view path, std::string_view step) {
    if (step.size() < 2 || (step[0] != '#' && step[0] != '$'))
        reject(path, "step \"" + std::string(step) + "\" is neither #position nor $command-id");
    std::uint64_t value = 0;
    for (char c : step.substr(1)) {
        if (c < '0' || c > '9') reject(path, "step \"" + std::string(step) + "\" is not a decimal number");
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > 0xFFFFFFFFu) reject(path, "step \"" + std::string(step) + "\" is out of range");
    }
    return {step[0] == '#' ? MenuStep::By::position : MenuStep::By::command_id,
            static_cast<std::uint32_t>(value)};
}

}  // namespace

// Every "->" splits off a step, so an empty path, a trailing arrow or "#1->->#2" yields an empty
// step, which parse_step refuses.
std::vector<MenuStep> parse_menu_path(std::string_view path) {
    std::vector<MenuStep> steps;
    std::string_view rest = path;
    for (;;) {
        const std::size_t arrow = rest.find("->");
        steps.push_back(parse_step(path, trim(rest.substr(0, arrow))));
        if (arrow == std::string_view::npos) break;
        rest.remove_prefix(arrow + 2);
    }
    return steps;
}

// Only InvalidMenuPath is reworded; any other exception passes unchanged.
std::vector<MenuStep> parse_menu_path(std::string_view path, std::string_view who) {
    try {
        return parse_menu_path(path);
    } catch (const InvalidMenuPath& e) {
        throw InvalidMenuPath(std::string(who) + ": " + e.what());
    }
}

// Steps are joined with " -> ", a form parse_menu_path reads back into the same steps.
std::string format_menu_path(const std::vector<MenuStep>& steps) {
    std::string path;
    for (const MenuStep& step : steps)
        path += (path.empty() ? "" : " -> ") + std::string(step.by == MenuStep::By::position ? "#" : "$") +
                std::to_string(step.value);
    return path;
}

}  // namespace desktop
