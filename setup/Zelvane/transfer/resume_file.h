#pragma once
// Finding the resume record the last transfer of a file left.
#include <cstdint>
#include <optional>

#include "resume_record.h"
#include "transfer_log.h"

namespace zelvane {

/// What the records in the run's folders say.
struct FoundResume {
    /// The newest whole record of `file` in any of the folders, its `sent` counting the timecodes of
    /// the in-progress log it names (and `log` then ""); nullopt for none.
    std::optional<ResumeRecord> last;
    std::uint64_t next_run = 1;  ///< the number of the run to come: one more than any whole record's
};

/// Reads the record named resume_record_name in each of `folders` (the working directory, then the
/// documents folder). A record that cannot be read, is no whole record, holds a shift the prompt
/// cannot set, or names an in-progress log that is gone or lists anything but timecodes is ignored
/// with a console line.
FoundResume find_resume_record(const RunFolders& folders, const FileIdentity& file);

}  // namespace zelvane
