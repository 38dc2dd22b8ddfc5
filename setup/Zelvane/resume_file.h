#pragma once
// Finding the resume record the last transfer left.
#include <filesystem>
#include <optional>
#include <vector>

#include "resume_record.h"

namespace zelvane {

/// The record named resume_record_name in the first of `folders` (the working directory, then
/// the documents folder) that has one. A record that cannot be read or is no whole record is
/// ignored with a console line; nullopt then, and when no folder has one.
std::optional<ResumeRecord> read_last_resume_record(const std::vector<std::filesystem::path>& folders);

}  // namespace zelvane
