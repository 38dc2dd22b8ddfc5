#include "control_names.h"

#include <charconv>

namespace desktop::x11 {

std::optional<std::size_t> find_control(const std::vector<ControlFacts>& controls, std::string_view name) {
    if (name.empty()) return std::nullopt;
    for (std::size_t i = 0; i < controls.size(); ++i)
        if (controls[i].text == name) return i;
    for (std::size_t i = 0; i < controls.size(); ++i)
        if (controls[i].class_name == name) return i;

    // CLASS followed by N: the N-th control of that class, where 0 and 1 both mean the first.
    std::size_t digits = name.size();
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
    if (digits == 0 || digits == name.size()) return std::nullopt;
    std::string_view class_name = name.substr(0, digits);
    std::size_t wanted = 0;
    auto [end, error] = std::from_chars(name.data() + digits, name.data() + name.size(), wanted);
    if (error != std::errc() || end != name.data() + name.size()) return std::nullopt;
    std::size_t seen = 0;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (controls[i].class_name != class_name) continue;
        ++seen;
        if (seen == (wanted == 0 ? 1 : wanted)) return i;
    }
    return std::nullopt;
}

}  // namespace desktop::x11
