#pragma once
// The record of a transfer: the log of the timecodes sent, written as the transfer goes, and the
// finish dialog that offers it.
#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "desktop/desktop.h"
#include "text/error.h"

namespace zelvane {

/// The name of the log of a transfer that ends at `now`: "fcpxml_mc_cut_transfer_log_<seconds since
/// the epoch, truncated>.txt".
std::string transfer_log_name(std::chrono::system_clock::time_point now);

/// The log text with "\n" line breaks: the header with the count, a blank line, then the
/// timecodes one a line, with no line break after the last.
std::string transfer_log_text(const std::vector<std::string>& timecodes);

/// Where the log of a finished transfer went.
struct LogOutcome {
    std::optional<std::filesystem::path> file;  ///< the final log; nullopt when none could be written
    bool in_documents = false;  ///< in the documents folder, since the working directory took none
    std::string reason;         ///< why the working directory (or, without a file, every folder) failed
};

/// The log of one transfer, kept on disk while it goes, so that a run that dies leaves the list
/// of the cuts that reached the editor: "fcpxml_mc_cut_transfer_in_progress_<seconds>.txt" (the
/// start time) holds a header and then each timecode, one a line. Each added timecode replaces
/// it, through a temporary file renamed over it, so that at every moment it is whole. At the end
/// the final log replaces it. It lives in the working directory, or in the documents folder when
/// the working directory takes no file. Nothing here throws: a record without a file keeps the
/// timecodes in memory and says why, in the system's words.
class TransferRecord {
public:
    TransferRecord(const desktop::Clock& clock, std::optional<std::filesystem::path> documents);

    /// Creates the in-progress file.
    void begin();
    /// Adds a timecode whose cut reached the editor, and writes it to the in-progress file.
    void add(const std::string& timecode);
    /// The timecodes added so far.
    const std::vector<std::string>& timecodes() const { return timecodes_; }
    /// The in-progress file, while there is one.
    std::optional<std::filesystem::path> in_progress_file() const;

    /// Writes the final log (transfer_log_text, named by the current time) through a temporary
    /// file renamed over the final name, then removes the in-progress file. Tries the folder of
    /// the in-progress file first, then the later ones; without any, keeps the in-progress file.
    LogOutcome finish();

private:
    bool write_in(std::size_t folder);
    void note_failure(std::size_t folder, const std::string& reason);

    const desktop::Clock& clock_;
    std::vector<std::filesystem::path> folders_;  ///< the working directory, then the documents folder
    std::size_t folder_ = 0;                      ///< the folder in use
    std::string name_;                            ///< the in-progress file's name
    bool open_ = false;                           ///< the in-progress file holds every timecode so far
    std::vector<std::string> timecodes_;
    std::string working_dir_reason_;
    std::string last_reason_;
};

/// The shell could not open the log the user asked to see; the log itself is fine.
struct LogNotOpened : Failure {
    LogNotOpened(std::filesystem::path file_, const std::string& reason);
    std::filesystem::path file;
};

/// Shows the end of a transfer: the finish dialog with the count and the log (and why it is in the
/// documents folder), the cut the transfer stopped in when `stopped_in` is set; "Open Log" opens
/// the file. Without a log, a box with the count and the reason. Returns whether a log was
/// written. Throws LogNotOpened when "Open Log" cannot open it, CatalogueTextFault for a text that
/// does not fit.
bool show_transfer_end(desktop::Desktop& desktop, std::size_t count, const LogOutcome& log,
                       const std::string& stopped_in);

}  // namespace zelvane
