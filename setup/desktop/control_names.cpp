// Matching a control name against the child windows of a top-level window.
#include "control_names.h"

namespace desktop {
namespace {

std::optional<std::size_t> first_where(const std::vector<ChildControl>& children, auto matches) {
    for (std::size_t i = 0; i < children.size(); ++i)
        if (matches(children[i])) return i;
    return std::nullopt;
}

}  // namespace

std::optional<std::size_t> find_control(const std::vector<ChildControl>& children, std::string_view name) {
    // An empty name matches nothing. A whole match on a control's text or class comes first, even
    // over the numbered form.
    if (name.empty()) return std::nullopt;
    if (auto exact = first_where(
            children, [&](const ChildControl& c) { return c.text == name || c.window_class == name; }))
        return exact;

    // "<class><n>": split off the trailing decimal digits.
    std::size_t digits = name.size();
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
    // Needs a non-digit prefix and one to nine trailing digits, which keeps wanted in range;
    // "Button" and "123" match nothing.
    if (digits == 0 || digits == name.size() || name.size() - digits > 9) return std::nullopt;
    if (name.size() - digits > 1 && name[digits] == '0') return std::nullopt;  // "Button02" is no name
    const std::string_view window_class = name.substr(0, digits);
    std::size_t wanted = 0;
    for (char c : name.substr(digits)) wanted = wanted * 10 + static_cast<std::size_t>(c - '0');
    // A number of 0, as in "Button0", means the first.
    if (wanted == 0) wanted = 1;

    std::size_t seen = 0;
    // seen counts only controls of that class, so "Button3" finds the third Button in child order.
    return first_where(
        children, [&](const ChildControl& c) { return c.window_class == window_class && ++seen == wanted; });
}

}  // namespace desktop
