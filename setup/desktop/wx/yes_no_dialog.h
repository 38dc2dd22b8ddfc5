#pragma once
// The Yes/No choice with labels of the program's own, with buttons as wide as their labels: on
// Windows a dialog of our own (the native message box keeps a fixed width and cuts longer labels),
// elsewhere the platform's message dialog.
#include <string>

namespace desktop::wxui {

/// Shows `text` under `title` with a question icon and the buttons `yes_label` (the default,
/// focused; Enter takes it) and `no_label`, in the platform's order, centred on the screen. True
/// only for Yes; No, Escape and closing the window give false.
bool show_yes_no(const std::string& text, const std::string& title, const std::string& yes_label,
                 const std::string& no_label);

}  // namespace desktop::wxui
