// The transfer log file and the finish dialog.
#include "transfer_log.h"

#include "desktop/text_file.h"
#include "desktop/utf8_path.h"
#include "messages.h"
#include "translator/text_format.h"

namespace zelvane {

std::filesystem::path transfer_log_path(std::chrono::system_clock::time_point now) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    return std::filesystem::current_path() /
           ("fcpxml_mc_cut_transfer_log_" + std::to_string(seconds) + ".txt");
}

std::string transfer_log_text(const std::vector<std::string>& timecodes) {
    std::string text =
        translator::format_positional(_("App did send the following list of timecodes (count: %s) to EDIUS:"),
                                      {std::to_string(timecodes.size())});
    text += "\n\n";
    for (std::size_t i = 0; i < timecodes.size(); ++i) {
        if (i > 0) text += '\n';
        text += timecodes[i];
    }
    return text;
}

std::filesystem::path write_transfer_log(const desktop::Clock& clock,
                                         const std::vector<std::string>& timecodes) {
    const std::filesystem::path log = transfer_log_path(clock.now());
    desktop::write_system_text_file(log, transfer_log_text(timecodes));
    return log;
}

void show_finish_dialog(desktop::Desktop& desktop, std::size_t count, const std::filesystem::path& log) {
    const std::string message = translator::format_named(
        _("FINISHED_MSG"), {{"count", std::to_string(count)}, {"path", desktop::path_utf8(log)}});
    if (desktop.dialogs.yes_no(message, _("Finished"), _("Open Log"), _("Exit"))) desktop.shell.open(log);
}

}  // namespace zelvane
