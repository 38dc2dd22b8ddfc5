// The welcome box and the folder prompt.
#include <filesystem>

#include "console.h"
#include "edius_shogun.h"
#include "globals.h"
#include "messages.h"
#include "text/utf8_path.h"

namespace zelvane {

// Shows the welcome box once, then asks for a folder until the answer is an existing directory,
// which it keeps in source_folder and returns.
std::filesystem::path EDIUS_SHOGUN::get_source_folder() {
    const std::string welcome =
        _("Atomos Shogun Sumo FCPXML multicam to EDIUS transfer tool.\nClick OK to choose the folder contain "
          "FCPXML file.");
    desktop_.dialogs.message_box(
        {welcome, _("Welcome") + " - v" + PROGRAM_VERSION, desktop::Buttons::ok, desktop::Icon::none, false});
    const std::string message = _("Choose folder contain FCPXML");
    for (;;) {
        std::string chosen = desktop_.dialogs.choose_folder(message);
        // An empty answer ends the run quietly with status done.
        if (chosen.empty()) throw QuietStop{exit_status::done};
        // With the error_code overload, a path that cannot be checked counts as no directory and
        // the chooser returns without a message.
        std::error_code error;
        if (std::filesystem::is_directory(text::utf8_path(chosen), error)) {
            console_line(chosen);
            source_folder = text::utf8_path(chosen);
            return *source_folder;
        }
    }
}

}  // namespace zelvane
