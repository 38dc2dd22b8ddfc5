#pragma once
// The record of a transfer: the log of the timecodes sent, written as the transfer goes, and the
// finish dialog that offers it.
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "desktop/desktop.h"
#include "desktop/text_file.h"
#include "resume_record.h"
#include "text/error.h"

namespace zelvane {

/// The name of the log of a transfer that ends at `now`: "fcpxml_mc_cut_transfer_log_<seconds since
/// the epoch, truncated>.txt".
std::string transfer_log_name(std::chrono::system_clock::time_point now);

/// Where a transfer that continues a stopped one began.
struct ContinuedFrom {
    std::size_t cut = 0;   ///< the first cut this run sent, 1-based
    std::string timecode;  ///< its timecode
};

/// The log text with "\n" line breaks: the header with the count (and, for a run that continued a
/// stopped one, a line that says from where), a blank line, then the timecodes one a line, with
/// no line break after the last.
std::string transfer_log_text(const std::vector<std::string>& timecodes,
                              const std::optional<ContinuedFrom>& continued = std::nullopt);

/// One of the folders a run's files go to.
struct RunPlace {
    std::filesystem::path path;  ///< as shown; empty when the working directory cannot be read
    std::unique_ptr<desktop::OpenFolder> folder;  ///< the folder as opened; null when it cannot be
    std::string reason;                           ///< why it cannot, then
};

/// The folders a run's files go to, in order, each opened once when this is made: the working
/// directory, then the documents folder when it is another. Every write, rename and removal of
/// the run's files (the log, the resume record, the exports) goes through these, so another
/// user who swaps a folder for a link during the run takes none of them elsewhere.
class RunFolders {
public:
    explicit RunFolders(const std::optional<std::filesystem::path>& documents);

    const std::vector<RunPlace>& places() const { return places_; }
    /// The place whose path is `path` itself (compared as text, never looked up again); nullopt for
    /// none.
    std::optional<std::size_t> place_of(const std::filesystem::path& path) const;

private:
    std::vector<RunPlace> places_;
};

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
    /// Writes into `folders`, which the run opened.
    TransferRecord(const desktop::Clock& clock, std::shared_ptr<const RunFolders> folders);
    /// Writes into the working directory and `documents`, opened here.
    TransferRecord(const desktop::Clock& clock, const std::optional<std::filesystem::path>& documents);

    /// Says in the log's header that this run continues a stopped transfer; before begin.
    void continues(ContinuedFrom from) { continued_ = std::move(from); }
    /// Keeps `resume` (its `sent` the cuts before this run) in the folder of the in-progress file
    /// and in every other that holds a record, through the same safe path; where it cannot be
    /// written, the old record goes. Before begin. While the in-progress file is kept, the record
    /// names it and its timecodes are the count, so that the two never disagree: the record is
    /// written at begin, whenever the in-progress file can no longer be kept (then with the count
    /// itself, after each added timecode) and at finish (the whole count, finished when it reaches
    /// `cuts`). A record that cannot be written is only reported on the console: the transfer does
    /// not need it.
    void keep_resume(ResumeRecord resume) { resume_ = std::move(resume); }
    /// What the resume record says now; nullopt without one.
    std::optional<ResumeRecord> resume() const;

    /// Creates the in-progress file.
    void begin();
    /// Adds a timecode whose cut reached the editor, and writes it to the in-progress file.
    void add(const std::string& timecode);
    /// The timecodes added so far.
    const std::vector<std::string>& timecodes() const { return timecodes_; }
    /// The in-progress file, while there is one.
    std::optional<std::filesystem::path> in_progress_file() const;

    /// Writes the final log (transfer_log_text, named by `now`) through a temporary file renamed
    /// over the final name, then removes the in-progress file. Tries the folder of the in-progress
    /// file first, then the later ones; without any, keeps the in-progress file.
    LogOutcome finish(std::chrono::system_clock::time_point now);
    /// finish at the current time.
    LogOutcome finish() { return finish(clock_.now()); }

private:
    bool write_in(std::size_t folder);
    void write_resume(std::chrono::system_clock::time_point at);
    void write_resume() { write_resume(clock_.now()); }
    void note_failure(std::size_t folder, const std::string& reason);
    const RunPlace& place(std::size_t folder) const { return folders_->places()[folder]; }

    const desktop::Clock& clock_;
    std::shared_ptr<const RunFolders> folders_;  ///< the working directory, then the documents folder
    std::size_t folder_ = 0;                     ///< the folder in use
    std::vector<bool> held_record_;              ///< which folders held a resume record at begin
    std::string name_;                           ///< the in-progress file's name
    bool open_ = false;                          ///< the in-progress file holds every timecode so far
    std::vector<std::string> timecodes_;
    std::string working_dir_reason_;
    std::string last_reason_;
    std::optional<ContinuedFrom> continued_;
    std::optional<ResumeRecord> resume_;
};

/// The shell could not open the log the user asked to see; the log itself is fine.
struct LogNotOpened : Failure {
    LogNotOpened(std::filesystem::path file_, const std::string& reason);
    std::filesystem::path file;
};

/// How far a transfer got.
struct TransferEnd {
    std::size_t count = 0;   ///< the timecodes this run sent, as its log lists them
    std::size_t sent = 0;    ///< the timeline's cuts that have reached the editor, counted from cut 1
    std::size_t cuts = 0;    ///< the timeline's cuts
    std::string stopped_in;  ///< where the transfer stopped, as told; "" when it ran to the end
    std::string exports;     ///< the line on the cut list files for other editors; "" for none
    bool resumable = false;  ///< a resume record is kept, so a later run on the same file continues
};

/// Shows the end of a transfer: "N of M cuts" (or "Stopped after N of M cuts" and where, when the
/// transfer stopped before the end), then the count and the log (and why it is in the documents
/// folder) and the exports' line, in the dialog titled _("Finished") (or _("Stopped")); "Open Log" opens the
/// file. Without a log, a box with the count, the reason and the exports' line. Returns whether a log was
/// written. Throws LogNotOpened when "Open Log" cannot open it, CatalogueTextFault for a text that does not
/// fit.
bool show_transfer_end(desktop::Desktop& desktop, const TransferEnd& end, const LogOutcome& log);

}  // namespace zelvane
