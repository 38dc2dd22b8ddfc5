// Reading and writing the _ZV_MENUBAR text, and finding an item in it by menu path.
#include "menu_bar.h"

#include <array>
#include <charconv>

#include "desktop/automation_failures.h"
#include "desktop/editor_automation.h"

namespace desktop::x11 {
namespace {

// A whole decimal number without sign, or nullopt.
std::optional<long long> whole_number(std::string_view text) {
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    long long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

[[noreturn]] void malformed(std::size_t line, const std::string& why) {
    throw AutomationError("_ZV_MENUBAR line " + std::to_string(line) + ": " + why);
}

void format_level(const std::vector<MenuItem>& items, const std::string& prefix, std::string& out) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        const MenuItem& item = items[i];
        std::string position = prefix + std::to_string(i);
        out += position + "\t" + (item.id ? std::to_string(*item.id) : "-") + "\t" +
               (item.checked ? "checked" : "unchecked") + "\t" + item.label + "\n";
        format_level(item.submenu, position + ".", out);
    }
}

// The four tab-separated fields of line `number`: position, command id, state, label.
std::array<std::string_view, 4> fields_of(std::string_view line, std::size_t number) {
    std::array<std::string_view, 4> fields;
    for (int i = 0; i < 3; ++i) {
        std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) malformed(number, "fewer than four tab-separated fields");
        fields[i] = line.substr(0, tab);
        line.remove_prefix(tab + 1);
    }
    fields[3] = line;
    return fields;
}

MenuItem item_of(const std::array<std::string_view, 4>& fields, std::size_t number) {
    MenuItem item;
    if (fields[1] != "-") {
        auto id = whole_number(fields[1]);
        if (!id) malformed(number, "command id \"" + std::string(fields[1]) + "\" is not a number");
        item.id = *id;
    }
    if (fields[2] == "checked")
        item.checked = true;
    else if (fields[2] != "unchecked")
        malformed(number, "state \"" + std::string(fields[2]) + "\" is neither checked nor unchecked");
    item.label = std::string(fields[3]);
    return item;
}

// Walks `position` down to the menu that receives the item and adds it there, in order.
void place_item(std::vector<MenuItem>& bar, std::string_view position, MenuItem item, std::size_t number) {
    const std::string whole(position);
    std::vector<MenuItem>* level = &bar;
    while (true) {
        std::size_t dot = position.find('.');
        auto index = whole_number(position.substr(0, dot));
        if (!index) malformed(number, "position \"" + whole + "\" is not numbers joined by dots");
        if (dot == std::string_view::npos) {
            if (static_cast<std::size_t>(*index) != level->size())
                malformed(number, "position \"" + whole + "\" is out of order");
            level->push_back(std::move(item));
            return;
        }
        if (static_cast<std::size_t>(*index) >= level->size())
            malformed(number, "position \"" + whole + "\" comes before its menu");
        level = &(*level)[static_cast<std::size_t>(*index)].submenu;
        position.remove_prefix(dot + 1);
    }
}

}  // namespace

std::vector<MenuItem> parse_menu_bar(std::string_view text) {
    std::vector<MenuItem> bar;
    std::size_t number = 0;
    while (!text.empty()) {
        ++number;
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty()) continue;
        const std::array<std::string_view, 4> fields = fields_of(line, number);
        place_item(bar, fields[0], item_of(fields, number), number);
    }
    return bar;
}

const MenuItem& find_menu_item(const std::vector<MenuItem>& bar, const std::vector<MenuStep>& path) {
    const std::vector<MenuItem>* level = &bar;
    const MenuItem* item = nullptr;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (item) {
            if (item->submenu.empty())
                throw ElementNotFound(menu_step_failure(path, i - 1, MenuStepFailure::no_submenu));
            level = &item->submenu;
        }
        item = nullptr;
        const MenuStep& step = path[i];
        if (step.by == MenuStep::By::position) {
            if (step.value < level->size()) item = &(*level)[static_cast<std::size_t>(step.value)];
        } else {
            for (const MenuItem& candidate : *level)
                if (candidate.id == step.value) {
                    item = &candidate;
                    break;
                }
        }
        if (!item) throw ElementNotFound(menu_step_failure(path, i, MenuStepFailure::no_item));
    }
    if (!item) throw ElementNotFound(menu_step_failure(path, 0, MenuStepFailure::no_item));
    return *item;
}

std::string format_menu_bar(const std::vector<MenuItem>& bar) {
    std::string out;
    format_level(bar, "", out);
    return out;
}

}  // namespace desktop::x11
