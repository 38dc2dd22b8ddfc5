#pragma once
// The Yes/No choice with labels of the program's own, as a wx dialog whose buttons are as wide as
// their labels (the native message box of Windows keeps a fixed width and cuts longer labels).
#include <string>

namespace desktop::wxui {

/// Shows `text` under `title` with a question icon and the buttons `yes_label` (the default,
/// focused; Enter takes it) and `no_label` (Escape and closing the window take it), in the
/// platform's order, centred on the screen. True only for Yes.
bool show_yes_no(const std::string& text, const std::string& title, const std::string& yes_label,
                 const std::string& no_label);

}  // namespace desktop::wxui
