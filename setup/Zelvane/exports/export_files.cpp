// Writing the exports beside the log, and the end of a run that only exports.
#include "export_files.h"

#include <exception>
#include <system_error>

#include "Zelvane/base/console.h"
#include "Zelvane/base/messages.h"
#include "Zelvane/transfer/edius_shogun.h"
#include "Zelvane/transfer/transfer_log.h"
#include "csv.h"
#include "desktop/text_file.h"
#include "edl.h"
#include "export_names.h"
#include "fcp7_xml.h"
#include "text/error.h"
#include "text/utf8_path.h"

namespace zelvane {
namespace {

// One export: its name inside the folder and its complete contents.
struct ExportFile {
    std::string name;
    std::string bytes;
};

// The files of one export, in the order they are written and shown.
std::vector<ExportFile> export_files(const TimelineLayout& layout,
                                     std::chrono::system_clock::time_point now) {
    // The lists are built first because their count decides the names. EdlError or TimeValueError
    // thrown here reaches write_exports as a refusal.
    const std::vector<std::string> lists = exports::edl_lists(layout);
    const exports::ExportNames names = exports::export_names(now, lists.size());
    std::vector<ExportFile> files;
    // names.edl holds as many entries as lists, since export_names was given lists.size().
    for (std::size_t i = 0; i < lists.size(); ++i) files.push_back({names.edl[i], lists[i]});
    files.push_back({names.layout, exports::layout_xml(layout)});
    files.push_back({names.cut, exports::cut_xml(layout)});
    files.push_back({names.cuts, exports::cuts_csv(layout)});
    return files;
}

// Writes every file into `folder`; on a failure removes the ones written and throws.
std::vector<std::filesystem::path> write_all(const desktop::OpenFolder& folder,
                                             const std::vector<ExportFile>& files) {
    std::vector<std::filesystem::path> written;
    // Counts only the files whose write returned, so the cleanup removes just those and never a
    // file whose write threw.
    std::size_t count = 0;
    try {
        for (const ExportFile& file : files) {
            folder.write_file(file.name, file.bytes);
            ++count;
            written.push_back(folder.path() / text::utf8_path(file.name));
        }
    } catch (...) {
        for (std::size_t i = 0; i < count; ++i) {
            try {
                // A removal that fails is printed and skipped so the others are still removed. The
                // write failure is then rethrown.
                folder.remove(files[i].name);
            } catch (const std::exception& failure) {
                console_line("export not removed:", failure.what());
            }
        }
        throw;
    }
    return written;
}

}  // namespace

ExportOutcome write_exports(const TimelineLayout& layout, std::chrono::system_clock::time_point now,
                            const RunFolders& folders, const std::optional<std::filesystem::path>& beside) {
    ExportOutcome outcome;
    std::vector<ExportFile> files;
    try {
        // Every file's contents are built before any folder is touched, so a layout that cannot be
        // exported is refused without trying a folder.
        files = export_files(layout, now);
    } catch (const std::exception& failure) {
        outcome.refused = true;
        outcome.reason = failure.what();
        return outcome;
    }
    // The log's folders: the working directory, then the documents folder when it is another.
    const std::vector<RunPlace>& places = folders.places();
    // With beside, writing starts at the place that holds that folder, or at 0 when place_of finds
    // none. A log written in the documents folder (place 1) therefore leaves the working directory
    // untried.
    const std::size_t first = beside ? folders.place_of(*beside).value_or(0) : 0;

    std::string working_reason;
    for (std::size_t folder = first; folder < places.size(); ++folder) {
        try {
            // A place that could not be opened keeps its reason; throwing it lets the catch below
            // treat it like a failed write.
            if (!places[folder].folder) throw Failure(places[folder].reason);
            outcome.files = write_all(*places[folder].folder, files);
            outcome.in_documents = folder > 0;
            // The first folder's failure is kept even though a later folder succeeded. It is empty
            // when the first folder took the files.
            outcome.reason = working_reason;
            return outcome;
        } catch (const std::exception& failure) {
            // Only the first folder's failure is remembered for a later success. outcome.reason
            // follows each failure, so it ends on the last one.
            if (folder == first) working_reason = failure.what();
            outcome.reason = failure.what();
        }
    }
    // No folder took the files: files is empty and reason is the last failure, or empty when there
    // was no place to try.
    return outcome;
}

std::string export_failure_text(const ExportOutcome& outcome) {
    // A refusal gets its own message, because retrying in another folder would not help.
    return fill_named(outcome.refused ? "EXPORT_REFUSED_MSG" : "NO_EXPORT_MSG", {{"reason", outcome.reason}});
}

void show_export_end(desktop::Desktop& desktop, const ExportOutcome& outcome) {
    if (outcome.files.empty()) {
        const std::string text = export_failure_text(outcome);
        console_line(text);
        desktop.dialogs.message_box({text, _("Error"), desktop::Buttons::ok, desktop::Icon::error, false});
        // Without files the run ends with export_failed after the message has been shown.
        throw QuietStop{exit_status::export_failed};
    }
    // write_all puts every file into one folder, so the first file's parent names it.
    const std::filesystem::path folder = outcome.files.front().parent_path();
    std::string names;
    for (const auto& file : outcome.files) {
        console_line("exported", text::path_utf8(file));
        names += (names.empty() ? "" : "\n") + text::path_utf8(file.filename());
    }
    std::string message = fill_named("EXPORTED_MSG", {{"folder", text::path_utf8(folder)}, {"files", names}});
    if (outcome.in_documents)
        message += "\n\n" + fill_named("EXPORTS_IN_DOCUMENTS_MSG", {{"reason", outcome.reason}});
    // Choosing "Exit" returns without opening anything.
    if (!desktop.dialogs.yes_no(message, _("Finished"), _("Open folder"), _("Exit"))) return;
    try {
        desktop.shell.show_in_folder(folder, outcome.files);
    } catch (const std::exception& failure) {
        const std::string text = fill_named("FOLDER_NOT_OPENED_MSG",
                                            {{"path", text::path_utf8(folder)}, {"reason", failure.what()}});
        console_line(text);
        desktop.dialogs.message_box({text, _("Error"), desktop::Buttons::ok, desktop::Icon::error, false});
        throw QuietStop{exit_status::export_failed};
    }
}

std::string write_layout_files(desktop::Desktop& desktop, const TimelineLayout& layout,
                               const RunFolders& folders) {
    // No beside folder is given, so writing starts at the working directory.
    const ExportOutcome outcome = write_exports(layout, desktop.clock.now(), folders);
    if (outcome.files.empty()) {
        std::string text = fill_named(outcome.refused ? "EXPORT_REFUSED_MSG" : "LAYOUT_NOT_WRITTEN_MSG",
                                      {{"reason", outcome.reason}});
        console_line(text);
        return text;
    }
    // Falls back to the first file. export_names always gives the layout a name ending in
    // "_layout.xml", so the loop normally replaces it.
    std::filesystem::path layout_file = outcome.files.front();
    for (const auto& file : outcome.files) {
        console_line("exported", text::path_utf8(file));
        if (text::path_utf8(file.filename()).ends_with("_layout.xml")) layout_file = file;
    }
    return fill_named("LAYOUT_WRITTEN_MSG", {{"path", text::path_utf8(layout_file)}});
}

std::string export_after_keying(const TimelineLayout& layout, std::chrono::system_clock::time_point now,
                                const RunFolders& folders,
                                const std::optional<std::filesystem::path>& log_folder) {
    // Passing log_folder as beside starts the writes at the folder that holds the log.
    const ExportOutcome outcome = write_exports(layout, now, folders, log_folder);
    if (outcome.files.empty()) {
        std::string text = fill_named(outcome.refused ? "KEYED_EXPORT_REFUSED_MSG" : "KEYED_NO_EXPORT_MSG",
                                      {{"reason", outcome.reason}});
        console_line(text);
        return text;
    }
    std::string names;
    for (const auto& file : outcome.files) {
        console_line("exported", text::path_utf8(file));
        // Names are joined with ", " here, while show_export_end puts each on its own line.
        names += (names.empty() ? "" : ", ") + text::path_utf8(file.filename());
    }
    return fill_named("KEYED_EXPORTS_MSG",
                      {{"folder", text::path_utf8(outcome.files.front().parent_path())}, {"files", names}});
}

}  // namespace zelvane
