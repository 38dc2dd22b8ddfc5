// Finding the resume record the last transfer of a file left.
#include "resume_file.h"

#include <cstdint>
#include <exception>
#include <string>

#include "Zelvane/base/console.h"
#include "text/utf8_path.h"

namespace zelvane {
namespace {

// A record is a few short lines; anything much larger is not one.
constexpr std::uint64_t max_record_bytes = 64 * 1024;
// An in-progress log holds one short line per cut, and the reader refuses more than 10^5 cuts.
constexpr std::uint64_t max_log_bytes = 16 * 1024 * 1024;

// How many timecodes the in-progress log `name` proves: the most any folder's copy lists (while
// a run moves it to the next folder, both may be there for a moment). nullopt, with the reason,
// when no folder has a copy that reads.
std::optional<std::size_t> logged(const RunFolders& folders, const std::string& name, std::string& why) {
    std::optional<std::size_t> most;
    why = "names the in-progress log " + name + ", which is in none of the folders";
    for (const RunPlace& place : folders.places()) {
        if (!place.folder || !place.folder->holds(name)) continue;
        try {
            const std::optional<std::size_t> count =
                logged_timecodes(place.folder->read(name, max_log_bytes));
            if (!count) {
                why = "names the in-progress log " + name + ", which lists more than timecodes";
                continue;
            }
            if (!most || *count > *most) most = count;
        } catch (const std::exception& failure) {
            why = "names the in-progress log " + name + ", which cannot be read: " + failure.what();
        }
    }
    return most;
}

// The record in `place` with its log counted in; nullopt, with a console line, for one that is
// not there or does not count.
std::optional<ResumeRecord> read_record(const RunFolders& folders, const RunPlace& place) {
    if (!place.folder || !place.folder->holds(resume_record_name)) return std::nullopt;
    const std::string shown = text::path_utf8(place.path / resume_record_name);
    std::string why;
    try {
        std::optional<ResumeRecord> record =
            parse_resume_record(place.folder->read(resume_record_name, max_record_bytes), &why);
        if (record && !record->log.empty()) {
            const std::optional<std::size_t> count = logged(folders, record->log, why);
            if (!count || record->sent + *count > record->cuts) {
                if (count) why = "counts more cuts than its timeline has";
                record.reset();
            } else {
                record->sent += *count;
                record->log.clear();
            }
        }
        if (record) return record;
    } catch (const std::exception& failure) {
        why = failure.what();
    }
    console_line("resume record ignored:", shown, why);
    return std::nullopt;
}

}  // namespace

FoundResume find_resume_record(const RunFolders& folders, const FileIdentity& file) {
    FoundResume found;
    for (const RunPlace& place : folders.places()) {
        std::optional<ResumeRecord> record = read_record(folders, place);
        if (!record) continue;
        if (record->run >= found.next_run)
            found.next_run = record->run == UINT64_MAX ? record->run : record->run + 1;
        // A record of another file says nothing of this one; of this file's, the newest counts.
        if (record->file != file) continue;
        if (!found.last || newer_record(*record, *found.last)) found.last = std::move(record);
    }
    return found;
}

}  // namespace zelvane
