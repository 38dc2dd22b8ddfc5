#pragma once
// Writing a plain text file the way the system's own editors expect it.
#include <filesystem>
#include <string>
#include <string_view>

namespace desktop {

/// Writes UTF-8 `text`, whose line breaks are "\n", as a text file in the system's default code
/// page with the platform's line ends (CR LF on Windows), replacing any file of that name.
/// Throws std::system_error naming the file when it cannot be written.
void write_system_text_file(const std::filesystem::path& file, std::string_view text);

/// The bytes that write_system_text_file writes for `text`, for appending to such a file.
std::string system_text_bytes(std::string_view text);

/// Renames `from` to `to` in one step, replacing a file `to` that exists: at every moment `to`
/// is either the old file or the new one. Throws std::system_error naming both when it cannot.
void replace_file(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace desktop
