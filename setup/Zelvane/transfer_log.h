#pragma once
// The end of a transfer: the log of the timecodes sent and the finish dialog that offers it.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "desktop/desktop.h"

namespace zelvane {

/// The log file of a transfer that ends at `now`: "fcpxml_mc_cut_transfer_log_<seconds since the
/// epoch, truncated>.txt" in the current working directory.
std::filesystem::path transfer_log_path(std::chrono::system_clock::time_point now);

/// The log text with "\n" line breaks: the header with the count, a blank line, then the
/// timecodes one a line, with no line break after the last.
std::string transfer_log_text(const std::vector<std::string>& timecodes);

/// Writes the log of `timecodes` (replacing a file of the same name) and returns its path.
std::filesystem::path write_transfer_log(const desktop::Clock& clock,
                                         const std::vector<std::string>& timecodes);

/// Shows the finish dialog for `count` timecodes logged at `log`; "Open Log" opens the file.
void show_finish_dialog(desktop::Desktop& desktop, std::size_t count, const std::filesystem::path& log);

}  // namespace zelvane
