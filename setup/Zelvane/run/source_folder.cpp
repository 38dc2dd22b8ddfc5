// The welcome box and the folder prompt.
#include <filesystem>
#include <string>
#include <system_error>

#include "Zelvane/base/console.h"
#include "Zelvane/base/globals.h"
#include "Zelvane/base/messages.h"
#include "Zelvane/transfer/edius_shogun.h"
#include "text/utf8_path.h"

namespace zelvane {
namespace {

// The longest path Linux opens; Windows takes longer ones only with long paths enabled.
constexpr std::size_t max_folder_path_bytes = 4096;

}  // namespace

std::filesystem::path EDIUS_SHOGUN::get_source_folder() {
    const std::string welcome =
        _("Atomos Shogun Sumo FCPXML multicam to EDIUS transfer tool.\nClick OK to choose the folder contain "
          "FCPXML file.");
    desktop_.dialogs.message_box(
        {welcome, _("Welcome") + " - v" + PROGRAM_VERSION, desktop::Buttons::ok, desktop::Icon::none, false});
    const std::string message = _("Choose folder contain FCPXML");
    for (;;) {
        std::string chosen = desktop_.dialogs.choose_folder(message);
        if (chosen.empty()) throw QuietStop{exit_status::done};
        std::error_code error;
        const bool folder = std::filesystem::is_directory(text::utf8_path(chosen), error);
        if (chosen.size() > max_folder_path_bytes || error == std::errc::filename_too_long) {
            // A path the system cannot open would bring the chooser back with no word of why.
            message_box_error(
                fill_positional("The path of the chosen folder is too long (%s bytes). Please "
                                "choose a folder with a shorter path, or move the folder nearer "
                                "to the top of its drive.",
                                {std::to_string(chosen.size())}));
            continue;
        }
        if (folder) {
            console_line(chosen);
            source_folder = text::utf8_path(chosen);
            return *source_folder;
        }
    }
}

}  // namespace zelvane
