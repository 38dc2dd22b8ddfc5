#pragma once
// The cut list handed to any editor: the edit lists, the FCP 7 XML layout and the CSV written
// beside the log, and the end of a run that only exports.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Zelvane/timeline/layout.h"
#include "Zelvane/transfer/transfer_log.h"
#include "desktop/desktop.h"

namespace zelvane {

/// Where the exports of a timeline went.
struct ExportOutcome {
    std::vector<std::filesystem::path> files;  ///< edit lists, layout, CSV; empty when none was written
    bool in_documents = false;  ///< in the documents folder, since the working directory took none
    std::string reason;         ///< why the working directory (or, without files, every folder) failed
    bool refused = false;       ///< the layout itself cannot be exported; no folder would help
};

/// Writes the exports of `layout` named by `now` (export_names) as they are, byte for byte,
/// through the run's opened folders: all in the working directory, else all in the documents
/// folder; with `beside`, from that folder of the two on. A folder that takes only some of them
/// keeps none. Nothing here throws.
ExportOutcome write_exports(const TimelineLayout& layout, std::chrono::system_clock::time_point now,
                            const RunFolders& folders,
                            const std::optional<std::filesystem::path>& beside = std::nullopt);

/// What went wrong and what to do, for an outcome without files.
std::string export_failure_text(const ExportOutcome& outcome);

/// The end of an "Export only" run: the finish dialog with the folder and the files (and why they
/// are in the documents folder); "Open folder" opens the folder through the shell. Without files,
/// the error box. Throws QuietStop export_failed without files or when the folder cannot be
/// opened, CatalogueTextFault for a text that does not fit.
void show_export_end(desktop::Desktop& desktop, const ExportOutcome& outcome);

/// The prompt's "Write layout file": writes the exports of `layout` named by the clock's second
/// through the run's opened folders (the working directory, else the documents folder), prints
/// where, and returns the prompt's line: the layout file's full path, or what went wrong and what
/// to do. Throws CatalogueTextFault for a text that does not fit.
std::string write_layout_files(desktop::Desktop& desktop, const TimelineLayout& layout,
                               const RunFolders& folders);

/// Writes the exports of a keying named by `now`, the log's time, beside the log in `log_folder`
/// (nullopt when no log was written), and prints where. Returns the finish dialog's line on them:
/// the folder and the files, or what went wrong and what to do. Throws CatalogueTextFault for a
/// text that does not fit.
std::string export_after_keying(const TimelineLayout& layout, std::chrono::system_clock::time_point now,
                                const RunFolders& folders,
                                const std::optional<std::filesystem::path>& log_folder);

}  // namespace zelvane
