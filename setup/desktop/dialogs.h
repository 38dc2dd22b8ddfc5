#pragma once
// Every dialog the run shows. The wx backend shows real dialogs; tests script the answers.
#include <string>

namespace desktop {

/// Buttons of a message box.
enum class Buttons { ok, ok_cancel };
/// Icon of a message box.
enum class Icon { none, error };
/// What the user answered in a message box.
enum class Answer { ok, cancel };

/// One message box, as the run describes it.
struct MessageBox {
    std::string text;
    std::string title;
    Buttons buttons = Buttons::ok;
    Icon icon = Icon::none;
    bool stay_on_top = false;  ///< kept above every other window
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    /// Shows a modal message box and returns the answer (always `ok` for an OK-only box).
    virtual Answer message_box(const MessageBox& box) = 0;

    /// Shows a folder chooser that starts with an empty path and only accepts existing folders.
    /// Returns the chosen path as UTF-8, or "" when the user cancelled.
    virtual std::string choose_folder(const std::string& message) = 0;

    /// Shows a Yes/No dialog centred on the screen with custom button labels.
    /// Returns true only for Yes; No, Escape and closing the window all give false.
    virtual bool yes_no(const std::string& text, const std::string& title, const std::string& yes_label,
                        const std::string& no_label) = 0;
};

}  // namespace desktop
