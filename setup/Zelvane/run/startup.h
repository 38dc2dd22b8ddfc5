#pragma once
// Start-up of the main module: the debug switch, the GUI application object, the catalogue and `_`.
#include <filesystem>
#include <memory>

#include "desktop/system_info.h"

namespace zelvane {

/// Prints "Debug:" and DEBUG (both DEBUG and FROZEN are decided by the entry), creates the GUI
/// application object, sets LOCALE_FOLDER for the program folder `program`, constructs the one
/// catalogue over it asking `system` for the user's language, and binds `_` to its gettext. Both
/// live until the program ends.
void startup(std::shared_ptr<const desktop::SystemInfo> system, const std::filesystem::path& program);

}  // namespace zelvane
