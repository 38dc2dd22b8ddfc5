// The transfer log file, written as the transfer goes, and the finish dialog.
#include "transfer_log.h"

#include <exception>
#include <system_error>

#include "Zelvane/base/console.h"
#include "Zelvane/base/messages.h"
#include "text/utf8_path.h"

namespace zelvane {
namespace {

std::string log_name(const char* stem, std::chrono::system_clock::time_point time) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
    return stem + std::to_string(seconds) + ".txt";
}

}  // namespace

std::string transfer_log_name(std::chrono::system_clock::time_point now) {
    return log_name("fcpxml_mc_cut_transfer_log_", now);
}

std::string transfer_log_text(const std::vector<std::string>& timecodes,
                              const std::optional<ContinuedFrom>& continued) {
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

RunFolders::RunFolders(const std::optional<std::filesystem::path>& documents) {
    std::error_code error;
    std::filesystem::path working = std::filesystem::current_path(error);
    if (error) working.clear();
    std::vector<std::filesystem::path> paths{working};
    if (documents && !documents->empty()) {
        const bool same = !working.empty() && std::filesystem::equivalent(working, *documents, error);
        if (!same) paths.push_back(*documents);
    }
    for (std::filesystem::path& path : paths) {
        // Without a trailing separator, so that a file's parent_path() names its place exactly.
        while (!path.empty() && !path.has_filename() && path.has_relative_path()) path = path.parent_path();
        RunPlace place{path, nullptr, ""};
        if (path.empty()) {
            place.reason = "the working directory cannot be read";
        } else {
            try {
                place.folder = std::make_unique<desktop::OpenFolder>(path);
            } catch (const std::exception& failure) {
                place.reason = failure.what();
            }
        }
        places_.push_back(std::move(place));
    }
}

std::optional<std::size_t> RunFolders::place_of(const std::filesystem::path& path) const {
    for (std::size_t i = 0; i < places_.size(); ++i)
        if (!places_[i].path.empty() && places_[i].path == path) return i;
    return std::nullopt;
}

TransferRecord::TransferRecord(const desktop::Clock& clock, std::shared_ptr<const RunFolders> folders)
    : clock_(clock), folders_(std::move(folders)), held_record_(folders_->places().size(), false) {}

TransferRecord::TransferRecord(const desktop::Clock& clock,
                               const std::optional<std::filesystem::path>& documents)
    : TransferRecord(clock, std::make_shared<const RunFolders>(documents)) {}

std::optional<ResumeRecord> TransferRecord::resume() const {
    if (!resume_) return std::nullopt;
    ResumeRecord now = *resume_;
    if (open_) {
        now.log = name_;
    } else {
        now.sent += timecodes_.size();
        now.log.clear();
    }
    return now;
}

// Writes the resume record into the folder in use and into every folder that held one, replacing
// the one there; where it cannot be written, the old one goes, so that it cannot offer a stale
// place. Its bytes are UTF-8 as they stand, never recoded to a code page: the next run compares
// its path with the file's, byte for byte. A record that holds the count itself says when, `at`;
// one that names the in-progress log does not, since the run goes on past it.
void TransferRecord::write_resume(std::chrono::system_clock::time_point at) {
    std::optional<ResumeRecord> now = resume();
    if (!now) return;
    if (now->log.empty()) now->stopped = std::chrono::floor<std::chrono::seconds>(at);
    const std::string text = resume_record_text(*now);
    for (std::size_t folder = 0; folder < folders_->places().size(); ++folder) {
        const desktop::OpenFolder* opened = place(folder).folder.get();
        if (!opened || (folder != folder_ && !held_record_[folder])) continue;
        try {
            opened->write_file(resume_record_name, text);
            held_record_[folder] = true;
        } catch (const std::exception& failure) {
            console_line("resume record not written:", failure.what());
            if (!held_record_[folder]) continue;
            try {
                if (opened->remove(resume_record_name))
                    console_line("resume record removed:",
                                 text::path_utf8(opened->path() / resume_record_name));
                held_record_[folder] = false;
            } catch (const std::exception& removal) {
                console_line("resume record not removed:", removal.what());
            }
        }
    }
}

void TransferRecord::note_failure(std::size_t folder, const std::string& reason) {
    if (folder == 0 && working_dir_reason_.empty()) working_dir_reason_ = reason;
    last_reason_ = reason;
}

// Writes the header and every timecode so far as the in-progress file in `folder`.
bool TransferRecord::write_in(std::size_t folder) {
    const desktop::OpenFolder* opened = place(folder).folder.get();
    if (!opened) {
        note_failure(folder, place(folder).reason);
        return false;
    }
    std::string text = _("Transfer in progress. These timecodes have reached EDIUS:") + "\n\n";
    for (const std::string& timecode : timecodes_) text += timecode + "\n";
    try {
        opened->write_text_file(name_, text);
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
    for (std::size_t folder = 0; folder < folders_->places().size(); ++folder)
        if (const desktop::OpenFolder* opened = place(folder).folder.get())
            held_record_[folder] = opened->holds(resume_record_name);
    for (std::size_t folder = 0; folder < folders_->places().size(); ++folder)
        if (write_in(folder)) break;
    // Beside the in-progress file (or where it would have been), and wherever an old one is.
    write_resume();
}

void TransferRecord::add(const std::string& timecode) {
    timecodes_.push_back(timecode);
    if (open_ && write_in(folder_)) return;  // the record names the in-progress file, which counts
    if (!open_) {
        write_resume();
        return;
    }
    // The folder takes no more: the in-progress file goes whole to the next folder that takes it,
    // and then the old one, which lacks this cut, goes. Until then the copy with more timecodes
    // counts, so the count never falls behind the keys.
    open_ = false;
    const std::size_t failed = folder_;
    for (std::size_t folder = failed + 1; folder < folders_->places().size() && !open_; ++folder)
        write_in(folder);
    // Beside the in-progress file, or, without one, holding the count itself, before the old file
    // goes.
    write_resume();
    try {
        place(failed).folder->remove(name_);
    } catch (const std::exception& failure) {
        console_line("in-progress log not removed:", failure.what());
    }
}

std::optional<std::filesystem::path> TransferRecord::in_progress_file() const {
    if (!open_) return std::nullopt;
    return place(folder_).path / name_;
}

LogOutcome TransferRecord::finish(std::chrono::system_clock::time_point now) {
    const bool in_progress = open_;
    const std::size_t in_progress_folder = folder_;
    const std::string text = transfer_log_text(timecodes_, continued_);
    const std::string name = transfer_log_name(now);
    LogOutcome outcome;
    for (std::size_t folder = in_progress ? folder_ : 0; folder < folders_->places().size(); ++folder) {
        const desktop::OpenFolder* opened = place(folder).folder.get();
        if (!opened) continue;
        try {
            opened->write_text_file(name, text);
        } catch (const std::exception& failure) {
            note_failure(folder, failure.what());
            continue;
        }
        // The whole count goes into the record before the in-progress file that holds it goes.
        open_ = false;
        folder_ = folder;
        if (resume_) resume_->finished = resume_->sent + timecodes_.size() >= resume_->cuts;
        write_resume(now);
        if (in_progress) {
            try {
                place(in_progress_folder).folder->remove(name_);
            } catch (const std::exception& failure) {
                console_line("in-progress log not removed:", failure.what());
            }
        }
        outcome.file = place(folder).path / name;
        outcome.in_documents = folder > 0;
        outcome.reason = working_dir_reason_;
        return outcome;
    }
    // No log anywhere: the in-progress file, if any, stays, and the record goes on naming it.
    if (resume_ && !open_) resume_->finished = resume_->sent + timecodes_.size() >= resume_->cuts;
    write_resume(now);
    outcome.reason = last_reason_;
    return outcome;
}

LogNotOpened::LogNotOpened(std::filesystem::path file_, const std::string& reason)
    : Failure(reason), file(std::move(file_)) {}

bool show_transfer_end(desktop::Desktop& desktop, const TransferEnd& end, const LogOutcome& log) {
    const bool stopped = end.sent < end.cuts;
    const std::vector<std::string> counts{std::to_string(end.sent), std::to_string(end.cuts)};
    std::string message = stopped ? fill_positional("Stopped after %s of %s cuts", counts)
                                  : fill_positional("%s of %s cuts", counts);
    if (!end.stopped_in.empty()) message += "\n" + end.stopped_in;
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
    if (!log.file) {
        desktop.dialogs.message_box({message, title, desktop::Buttons::ok, desktop::Icon::error, false});
        return false;
    }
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
