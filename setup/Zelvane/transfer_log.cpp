// The transfer log file, written as the transfer goes, and the finish dialog.
#include "transfer_log.h"

#include <exception>
#include <system_error>

#include "desktop/text_file.h"
#include "messages.h"
#include "text/utf8_path.h"

namespace zelvane {
namespace {

std::string log_name(const char* stem, std::chrono::system_clock::time_point time) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
    return stem + std::to_string(seconds) + ".txt";
}

// Writes `text` as `file`, whole at every moment, never through a link another user planted.
void write_whole(const std::filesystem::path& file, const std::string& text) {
    desktop::write_text_file_safely(file.parent_path(), text::path_utf8(file.filename()), text);
}

}  // namespace

std::string transfer_log_name(std::chrono::system_clock::time_point now) {
    return log_name("fcpxml_mc_cut_transfer_log_", now);
}

std::string transfer_log_text(const std::vector<std::string>& timecodes) {
    std::string text = fill_positional("App did send the following list of timecodes (count: %s) to EDIUS:",
                                       {std::to_string(timecodes.size())});
    text += "\n\n";
    for (std::size_t i = 0; i < timecodes.size(); ++i) {
        if (i > 0) text += '\n';
        text += timecodes[i];
    }
    return text;
}

TransferRecord::TransferRecord(const desktop::Clock& clock, std::optional<std::filesystem::path> documents)
    : clock_(clock) {
    std::error_code error;
    std::filesystem::path working = std::filesystem::current_path(error);
    if (error) working.clear();
    folders_.push_back(working);
    if (documents && !documents->empty()) {
        const bool same = !working.empty() && std::filesystem::equivalent(working, *documents, error);
        if (!same) folders_.push_back(*documents);
    }
}

void TransferRecord::note_failure(std::size_t folder, const std::string& reason) {
    if (folder == 0 && working_dir_reason_.empty()) working_dir_reason_ = reason;
    last_reason_ = reason;
}

// Writes the header and every timecode so far as the in-progress file in `folder`.
bool TransferRecord::write_in(std::size_t folder) {
    if (folders_[folder].empty()) {
        note_failure(folder, "the working directory cannot be read");
        return false;
    }
    std::string text = _("Transfer in progress. These timecodes have reached EDIUS:") + "\n\n";
    for (const std::string& timecode : timecodes_) text += timecode + "\n";
    try {
        write_whole(folders_[folder] / name_, text);
    } catch (const std::exception& failure) {
        note_failure(folder, failure.what());
        return false;
    }
    folder_ = folder;
    open_ = true;
    return true;
}

void TransferRecord::begin() {
    name_ = log_name("fcpxml_mc_cut_transfer_in_progress_", clock_.now());
    for (std::size_t folder = 0; folder < folders_.size(); ++folder)
        if (write_in(folder)) return;
}

void TransferRecord::add(const std::string& timecode) {
    timecodes_.push_back(timecode);
    if (!open_ || write_in(folder_)) return;
    // The folder takes no more: the record goes whole to the next folder that takes it, and the
    // old one, which lacks this cut, goes.
    open_ = false;
    const std::size_t failed = folder_;
    for (std::size_t folder = failed + 1; folder < folders_.size() && !open_; ++folder) write_in(folder);
    std::error_code ignored;
    std::filesystem::remove(folders_[failed] / name_, ignored);
}

std::optional<std::filesystem::path> TransferRecord::in_progress_file() const {
    if (!open_) return std::nullopt;
    return folders_[folder_] / name_;
}

LogOutcome TransferRecord::finish() {
    const std::optional<std::filesystem::path> in_progress = in_progress_file();
    open_ = false;
    const std::string text = transfer_log_text(timecodes_);
    const std::string name = transfer_log_name(clock_.now());
    LogOutcome outcome;
    for (std::size_t folder = in_progress ? folder_ : 0; folder < folders_.size(); ++folder) {
        if (folders_[folder].empty()) continue;
        const std::filesystem::path final_file = folders_[folder] / name;
        try {
            write_whole(final_file, text);
        } catch (const std::exception& failure) {
            note_failure(folder, failure.what());
            continue;
        }
        if (in_progress) {
            std::error_code ignored;
            std::filesystem::remove(*in_progress, ignored);
        }
        outcome.file = final_file;
        outcome.in_documents = folder > 0;
        outcome.reason = working_dir_reason_;
        return outcome;
    }
    outcome.reason = last_reason_;
    return outcome;
}

LogNotOpened::LogNotOpened(std::filesystem::path file_, const std::string& reason)
    : Failure(reason), file(std::move(file_)) {}

bool show_transfer_end(desktop::Desktop& desktop, std::size_t count, const LogOutcome& log,
                       const std::string& stopped_in) {
    std::string message;
    if (log.file) {
        message = fill_named("FINISHED_MSG",
                             {{"count", std::to_string(count)}, {"path", text::path_utf8(*log.file)}});
        if (log.in_documents)
            message += "\n\n" + fill_named("LOG_IN_DOCUMENTS_MSG", {{"reason", log.reason}});
    } else {
        message = fill_named("NO_LOG_MSG", {{"count", std::to_string(count)}, {"reason", log.reason}});
    }
    if (!stopped_in.empty()) message += "\n\n" + stopped_in;
    if (!log.file) {
        desktop.dialogs.message_box(
            {message, _("Finished"), desktop::Buttons::ok, desktop::Icon::error, false});
        return false;
    }
    if (desktop.dialogs.yes_no(message, _("Finished"), _("Open Log"), _("Exit"))) {
        try {
            desktop.shell.open(*log.file);
        } catch (const std::exception& failure) {
            throw LogNotOpened(*log.file, failure.what());
        }
    }
    return true;
}

}  // namespace zelvane
