#pragma once
// The editor's main window as the automation finds it: by exact title and class.

namespace zelvane {

inline constexpr const char* editor_title = "EDIUS";
inline constexpr const char* editor_class = "Canopus.Edius.1";

}  // namespace zelvane
