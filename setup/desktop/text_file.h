#pragma once
// Writing a plain text file the way the system's own editors expect it.
#include <filesystem>
#include <string_view>

namespace desktop {

/// Writes UTF-8 `text`, whose line breaks are "\n", as a text file in the system's default code
/// page with the platform's line ends (CR LF on Windows), replacing any file of that name.
/// Throws std::system_error naming the file when it cannot be written.
void write_system_text_file(const std::filesystem::path& file, std::string_view text);

}  // namespace desktop
