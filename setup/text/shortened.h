#pragma once
// A value quoted in a message keeps its start: a value read from a file can be as long as the file.
#include <cstddef>
#include <string>
#include <string_view>

namespace text {

/// How many bytes of a value a message shows at most.
inline constexpr std::size_t shown_length = 64;

/// `value` when it has at most `shown_length` bytes; else its start, cut before the UTF-8
/// character that would cross the limit, and "...".
inline std::string shortened(std::string_view value) {
    if (value.size() <= shown_length) return std::string(value);
    std::size_t end = shown_length;
    // Continuation bytes (10xxxxxx) belong to the character before them.
    while (end > 0 && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80) --end;
    return std::string(value.substr(0, end)) + "...";
}

}  // namespace text
