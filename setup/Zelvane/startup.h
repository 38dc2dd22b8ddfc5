#pragma once
// Start-up of the main module: the debug switch, the GUI application object, the catalogue and `_`.
#include <memory>

#include "desktop/system_info.h"

namespace zelvane {

/// Sets DEBUG (printing "Debug:" and the flag), creates the GUI application object, sets FROZEN
/// and LOCALE_FOLDER, constructs the one catalogue over LOCALE_FOLDER asking `system` for the
/// user's language, and binds `_` to its gettext. Both live until the program ends.
void startup(std::shared_ptr<const desktop::SystemInfo> system);

}  // namespace zelvane
