#pragma once
// The wx application object that every dialog needs; it lives until the program ends.

namespace desktop {

/// Creates the GUI application object unless it exists already. Throws std::runtime_error when
/// the GUI cannot start (no display, say).
void ensure_gui_application();

}  // namespace desktop
