#pragma once
// Letter case of ASCII text, whatever the C locale says: file extensions, key names and language
// codes are ASCII, and other bytes (UTF-8 among them) pass unchanged.
#include <string>
#include <string_view>

namespace text {

constexpr char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char ascii_upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

/// `text` with A-Z made lower case.
inline std::string ascii_lower(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = ascii_lower(c);
    return result;
}

/// `text` with a-z made upper case.
inline std::string ascii_upper(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = ascii_upper(c);
    return result;
}

}  // namespace text
