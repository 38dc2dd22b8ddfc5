#pragma once
// Paths are UTF-8 text inside the program; these convert at the std::filesystem boundary,
// which is wide on Windows.
#include <filesystem>
#include <string>
#include <string_view>

namespace text {

/// The path named by UTF-8 text.
inline std::filesystem::path utf8_path(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

/// The UTF-8 text of a path.
inline std::string path_utf8(const std::filesystem::path& path) {
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace text
