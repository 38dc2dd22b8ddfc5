// Finding the resume record the last transfer left.
#include "resume_file.h"

#include <exception>
#include <string>
#include <system_error>

#include "console.h"
#include "desktop/input_file.h"
#include "text/utf8_path.h"

namespace zelvane {
namespace {

// A record is a few short lines; anything much larger is not one.
constexpr std::uint64_t max_record_bytes = 64 * 1024;

std::string read_whole(const std::filesystem::path& file) {
    desktop::InputFile input(file, max_record_bytes);
    std::string text;
    char buffer[4096];
    while (const std::size_t got = input.read(buffer, sizeof buffer)) text.append(buffer, got);
    return text;
}

}  // namespace

std::optional<ResumeRecord> read_last_resume_record(const std::vector<std::filesystem::path>& folders) {
    for (const std::filesystem::path& folder : folders) {
        if (folder.empty()) continue;
        const std::filesystem::path file = folder / resume_record_name;
        std::error_code error;
        if (!std::filesystem::exists(std::filesystem::symlink_status(file, error))) continue;
        // A run writes into the first folder that takes its files, so the first record found is the
        // last run's.
        try {
            if (std::optional<ResumeRecord> record = parse_resume_record(read_whole(file))) return record;
            console_line("resume record ignored:", text::path_utf8(file), "is no whole record");
        } catch (const std::exception& failure) {
            console_line("resume record ignored:", text::path_utf8(file), failure.what());
        }
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace zelvane
