#pragma once
// The name rule for child controls. A name matches a child whose window text is exactly the
// name, or whose class name is exactly the name; failing both, "<class><n>" names the n-th
// child of that class in enumeration order, where "<class>0" and "<class>1" both mean the
// first and "<class>2" the second. Exact matches only; class names may contain dots
// ("CtsGuiClass.Halview"). Where several children match, the first in order wins.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace desktop {

/// What the rule looks at in a child window.
struct ChildControl {
    std::string window_class;
    std::string text;
};

/// The index in `children` (enumeration order) of the child that `name` names, or nullopt.
std::optional<std::size_t> find_control(const std::vector<ChildControl>& children, std::string_view name);

}  // namespace desktop
