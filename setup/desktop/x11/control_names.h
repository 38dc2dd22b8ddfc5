#pragma once
// The control-name rule of the X11 convention (see editor_automation.h), free of Xlib so that it
// is tested on its own.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace desktop::x11 {

/// What the rule looks at in one control.
struct ControlFacts {
    std::string text;        ///< WM_NAME
    std::string class_name;  ///< class part of WM_CLASS
};

/// The index in `controls` (enumeration order) of the control named `name`, or nullopt.
std::optional<std::size_t> find_control(const std::vector<ControlFacts>& controls, std::string_view name);

}  // namespace desktop::x11
