// ASCII folding and UTF-8 cleaning for the exported files.
#include "utf8_text.h"

#include <optional>

#include "text/utf8_decode.h"
#include "text/utf8_encode.h"

namespace zelvane::exports {
namespace {

using text::next_code_point;

// U+00C0 to U+00FF without their marks; "?" for the two signs among them.
constexpr const char* latin1_letters[64] = {
    "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I",  "I",
    "D", "N", "O", "O", "O", "O", "O",  "?", "O", "U", "U", "U", "U", "Y", "TH", "ss",
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",
    "d", "n", "o", "o", "o", "o", "o",  "?", "o", "u", "u", "u", "u", "y", "th", "y"};

}  // namespace

// The loop needs next_code_point to move `at` past each character or bad byte. A code point from
// U+00C0 up indexes the table: "ö", U+00F6, gives index 54, "o".
std::string ascii_fold(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const std::optional<char32_t> c = next_code_point(text, at);
        if (c && *c < 0x80)
            out += static_cast<char>(*c);
        else if (c && *c >= 0xC0 && *c <= 0xFF)
            out += latin1_letters[*c - 0xC0];
        else
            out += '?';
    }
    return out;
}

// Separators are checked first: U+0085 is above 0x20 and would otherwise be kept, and LF would
// become U+FFFD. "a\r\nb" gives "a  b", a blank for CR and one for LF.
std::string one_line(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const std::optional<char32_t> c = next_code_point(text, at);
        const bool separator =
            c && ((*c >= 0x0A && *c <= 0x0D) || *c == 0x85 || *c == 0x2028 || *c == 0x2029);
        const bool allowed = c && (*c >= 0x20 || *c == '\t') && *c != 0xFFFE && *c != 0xFFFF;
        text::append_utf8(out, separator ? char32_t{' '} : allowed ? *c : char32_t{0xFFFD});
    }
    return out;
}

std::string clean_utf8(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const std::optional<char32_t> c = next_code_point(text, at);
        const bool allowed =
            c && (*c >= 0x20 || *c == '\t' || *c == '\n' || *c == '\r') && *c != 0xFFFE && *c != 0xFFFF;
        text::append_utf8(out, allowed ? *c : char32_t{0xFFFD});
    }
    return out;
}

}  // namespace zelvane::exports
