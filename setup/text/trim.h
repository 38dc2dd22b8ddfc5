#pragma once
// The line break and blanks that libraries and the system put at the end of their messages.
#include <string>
#include <string_view>

namespace text {

/// `text` without the trailing characters that are in `characters`.
inline std::string trimmed_end(std::string text, std::string_view characters = " \r\n") {
    while (!text.empty() && characters.find(text.back()) != std::string_view::npos) text.pop_back();
    return text;
}

}  // namespace text
