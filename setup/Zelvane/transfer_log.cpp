// The transfer log file, written as the transfer goes, and the finish dialog.
#include "transfer_log.h"

#include <exception>
#include <system_error>

#include "console.h"
#include "desktop/text_file.h"
#include "messages.h"
#include "text/utf8_path.h"

namespace zelvane {
namespace {

// Builds the stem, then whole seconds since the clock's epoch, then ".txt". duration_cast
// truncates, so a time 1.9 s past the epoch gives stem + "1.txt".
std::string log_name(const char* stem, std::chrono::system_clock::time_point time) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
    return stem + std::to_string(seconds) + ".txt";
}

// Writes `text` as `file`, whole at every moment, never through a link another user planted.
void write_whole(const std::filesystem::path& file, const std::string& text) {
    // Passes the folder and the UTF-8 file name to the writer separately, the form
    // write_text_file_safely takes.
    desktop::write_text_file_safely(file.parent_path(), text::path_utf8(file.filename()), text);
}

}  // namespace

std::string transfer_log_name(std::chrono::system_clock::time_point now) {
    return log_name("fcpxml_mc_cut_transfer_log_", now);
}

std::string transfer_log_text(const std::vector<std::string>& timecodes,
                              const std::optional<ContinuedFrom>& continued) {
    // Builds the header, then an optional line naming the cut a resumed run continued from, then a
    // blank line, then one timecode a line with no break after the last. For example, {"a","b"}
    // gives header + "\n\na\nb".
    std::string text = fill_positional("App did send the following list of timecodes (count: %s) to EDIUS:",
                                       {std::to_string(timecodes.size())});
    if (continued)
        text += "\n" + fill_positional("This run continued a stopped transfer from cut %s (%s).",
                                       {std::to_string(continued->cut), continued->timecode});
    text += "\n\n";
    for (std::size_t i = 0; i < timecodes.size(); ++i) {
        if (i > 0) text += '\n';
        text += timecodes[i];
    }
    return text;
}

// Index 0 is always the working directory, left empty when current_path fails. The documents
// folder becomes index 1 only when it is given, non-empty and not the same folder as the working
// directory.
std::vector<std::filesystem::path> record_folders(const std::optional<std::filesystem::path>& documents) {
    std::error_code error;
    std::filesystem::path working = std::filesystem::current_path(error);
    if (error) working.clear();
    std::vector<std::filesystem::path> folders{working};
    if (documents && !documents->empty()) {
        // equivalent compares the folders on disk, not the path texts, so two spellings of one
        // folder count as one. An error from it leaves same false, so both folders are kept.
        const bool same = !working.empty() && std::filesystem::equivalent(working, *documents, error);
        if (!same) folders.push_back(*documents);
    }
    return folders;
}

TransferRecord::TransferRecord(const desktop::Clock& clock,
                               const std::optional<std::filesystem::path>& documents)
    : clock_(clock), folders_(record_folders(documents)) {}

// Writes the resume record into `folder`, replacing the one there. Its bytes are UTF-8 as they
// stand, never recoded to a code page: the next run compares its path with the file's, byte for
// byte.
void TransferRecord::write_resume(std::size_t folder) {
    // Nothing is written without resume state or when the folder is empty. A failed write is only
    // traced, so the transfer goes on.
    if (!resume_ || folders_[folder].empty()) return;
    try {
        desktop::write_file_safely(folders_[folder], resume_record_name, resume_record_text(*resume_));
    } catch (const std::exception& failure) {
        console_line("resume record not written:", failure.what());
    }
}

void TransferRecord::note_failure(std::size_t folder, const std::string& reason) {
    // Keeps the first failure of the working directory for the finish dialog. last_reason_ always
    // holds the latest failure from any folder.
    if (folder == 0 && working_dir_reason_.empty()) working_dir_reason_ = reason;
    last_reason_ = reason;
}

// Writes the header and every timecode so far as the in-progress file in `folder`.
bool TransferRecord::write_in(std::size_t folder) {
    // Only index 0 can be empty: it is the working directory that current_path could not read,
    // since documents is added only when non-empty.
    if (folders_[folder].empty()) {
        note_failure(folder, "the working directory cannot be read");
        return false;
    }
    // The whole file is rebuilt on every call: the header, then every timecode with a break after
    // each.
    std::string text = _("Transfer in progress. These timecodes have reached EDIUS:") + "\n\n";
    for (const std::string& timecode : timecodes_) text += timecode + "\n";
    try {
        write_whole(folders_[folder] / name_, text);
    } catch (const std::exception& failure) {
        note_failure(folder, failure.what());
        return false;
    }
    // Only a successful write moves folder_ and marks the file open.
    folder_ = folder;
    open_ = true;
    return true;
}

void TransferRecord::begin() {
    // The name comes from the start time and is kept for every later rewrite and for the removal
    // in add.
    name_ = log_name("fcpxml_mc_cut_transfer_in_progress_", clock_.now());
    // Tries the working directory, then the documents folder, and stops at the first that takes
    // the file. If none does, open_ stays false and folder_ stays 0.
    for (std::size_t folder = 0; folder < folders_.size(); ++folder)
        if (write_in(folder)) break;
    // Beside the in-progress file, or where it would have been.
    write_resume(folder_);
}

void TransferRecord::add(const std::string& timecode) {
    timecodes_.push_back(timecode);
    // The resume count follows the timecode list, so both give the same number of cuts sent.
    if (resume_) ++resume_->sent;
    // The log first: the resume record never claims a cut the record in progress lacks.
    const bool kept = !open_ || write_in(folder_);
    write_resume(folder_);
    if (kept) return;
    // The folder takes no more: the record goes whole to the next folder that takes it, and the
    // old one, which lacks this cut, goes.
    open_ = false;
    const std::size_t failed = folder_;
    // Moves only to later folders, never back. Each write_in carries the full list, including this
    // cut.
    for (std::size_t folder = failed + 1; folder < folders_.size() && !open_; ++folder) write_in(folder);
    if (open_) write_resume(folder_);
    std::error_code ignored;
    // Removal errors are ignored. With no folder open, in_progress_file then reports none.
    std::filesystem::remove(folders_[failed] / name_, ignored);
}

std::optional<std::filesystem::path> TransferRecord::in_progress_file() const {
    // Reports no file once finish has begun, or when no folder holds the record.
    if (!open_) return std::nullopt;
    return folders_[folder_] / name_;
}

LogOutcome TransferRecord::finish(std::chrono::system_clock::time_point now) {
    // Captured before open_ is cleared, since in_progress_file reads it.
    const std::optional<std::filesystem::path> in_progress = in_progress_file();
    open_ = false;
    const std::string text = transfer_log_text(timecodes_, continued_);
    const std::string name = transfer_log_name(now);
    // The run counts as finished only when every cut was sent: 12 of 12 is finished, 11 of 12 is
    // not.
    if (resume_) resume_->finished = resume_->sent >= resume_->cuts;
    LogOutcome outcome;
    // Starts at the in-progress file's folder, else at the working directory. With the in-progress
    // file in documents (folder_ 1), the working directory is not retried.
    for (std::size_t folder = in_progress ? folder_ : 0; folder < folders_.size(); ++folder) {
        if (folders_[folder].empty()) continue;
        const std::filesystem::path final_file = folders_[folder] / name;
        try {
            write_whole(final_file, text);
        } catch (const std::exception& failure) {
            note_failure(folder, failure.what());
            continue;
        }
        // The in-progress file is removed only after the final log is written, so a failed write
        // leaves it in place.
        if (in_progress) {
            std::error_code ignored;
            std::filesystem::remove(*in_progress, ignored);
        }
        write_resume(folder);
        outcome.file = final_file;
        // Any folder past index 0 is the documents folder. The reason given is the working
        // directory's first failure, empty when it never failed.
        outcome.in_documents = folder > 0;
        outcome.reason = working_dir_reason_;
        return outcome;
    }
    // No folder took the log, so the resume record goes to folder_ and the reason is the last
    // failure seen.
    write_resume(folder_);
    outcome.reason = last_reason_;
    return outcome;
}

LogNotOpened::LogNotOpened(std::filesystem::path file_, const std::string& reason)
    : Failure(reason), file(std::move(file_)) {}

bool show_transfer_end(desktop::Desktop& desktop, const TransferEnd& end, const LogOutcome& log) {
    // Fewer cuts sent than planned means stopped: 7 of 10 reads "Stopped after 7 of 10 cuts".
    const bool stopped = end.sent < end.cuts;
    const std::vector<std::string> counts{std::to_string(end.sent), std::to_string(end.cuts)};
    std::string message = stopped ? fill_positional("Stopped after %s of %s cuts", counts)
                                  : fill_positional("%s of %s cuts", counts);
    if (!end.stopped_in.empty()) message += "\n" + end.stopped_in;
    // The hint needs a resumable run that sent at least one cut, and it names the next cut: 7 sent
    // gives cut 8.
    if (stopped && end.resumable && end.sent > 0)
        message += "\n" + fill_positional("Run this tool again on the same file to continue from cut %s.",
                                          {std::to_string(end.sent + 1)});
    message += "\n\n";
    const std::string count = std::to_string(end.count);
    if (log.file) {
        // A stopped transfer is not finished: its log is named without saying so.
        message += fill_named(stopped ? "STOPPED_LOG_MSG" : "FINISHED_MSG",
                              {{"count", count}, {"path", text::path_utf8(*log.file)}});
        if (log.in_documents)
            message += "\n\n" + fill_named("LOG_IN_DOCUMENTS_MSG", {{"reason", log.reason}});
    } else {
        message += fill_named("NO_LOG_MSG", {{"count", count}, {"reason", log.reason}});
    }
    if (!end.exports.empty()) message += "\n\n" + end.exports;
    const std::string title = stopped ? _("Stopped") : _("Finished");
    // Without a log there is nothing to open, so a one-button error box replaces the yes/no dialog
    // and false is returned.
    if (!log.file) {
        desktop.dialogs.message_box({message, title, desktop::Buttons::ok, desktop::Icon::error, false});
        return false;
    }
    // A yes answer means "Open Log". A shell failure is rethrown as LogNotOpened with the path and
    // the system's reason.
    if (desktop.dialogs.yes_no(message, title, _("Open Log"), _("Exit"))) {
        try {
            desktop.shell.open(*log.file);
        } catch (const std::exception& failure) {
            throw LogNotOpened(*log.file, failure.what());
        }
    }
    return true;
}

}  // namespace zelvane
