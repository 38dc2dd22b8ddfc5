// Character references, decoded once.
#include "character_references.h"

#include <cstdint>
#include <optional>

namespace text {
namespace {

// Gives the value of a decimal digit, or with `hex` also of a-f and A-F; nullopt makes
// reference_at reject the whole reference.
std::optional<int> digit_value(char c, bool hex) {
    if (c >= '0' && c <= '9') return c - '0';
    if (hex && c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

// Allows tab, LF, CR and the printable ranges, and leaves out the other control characters, the
// surrogates D800-DFFF, FFFE and FFFF.
bool xml_char(std::uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Picks one to four bytes by range: U+00E4 is below 0x800, so it becomes 0xC0|(0xE4>>6)=C3 and
// 0x80|(0xE4&0x3F)=A4. Callers pass only values that passed xml_char.
void append_utf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The character of the reference at `at` ("&#...;") and the length of the reference.
std::optional<std::pair<std::uint32_t, std::size_t>> reference_at(std::string_view text, std::size_t at) {
    if (text.substr(at, 2) != "&#") return std::nullopt;
    std::size_t i = at + 2;
    // Only a lower-case 'x' marks hex; in "&#X41;" the 'X' is no digit, so that reference stays as
    // written.
    const bool hex = i < text.size() && text[i] == 'x';
    if (hex) ++i;
    const std::size_t digits = i;
    std::uint32_t value = 0;
    for (; i < text.size() && text[i] != ';'; ++i) {
        const std::optional<int> digit = digit_value(text[i], hex);
        if (!digit) return std::nullopt;
        value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(*digit);
        // The check after each digit keeps `value` within uint32 however many digits follow.
        if (value > 0x10FFFF) return std::nullopt;
    }
    // This rejects "&#;", "&#x;", a reference with no ';' before the end, and a character XML does
    // not allow.
    if (i == digits || i == text.size() || !xml_char(value)) return std::nullopt;
    // The length runs from '&' through ';': "&#38;" at 0 ends with i=4, so the length is 5.
    return std::pair{value, i + 1 - at};
}

}  // namespace

std::string decode_character_references(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t amp = text.find('&', at);
        out.append(text.substr(at, amp == std::string_view::npos ? std::string_view::npos : amp - at));
        if (amp == std::string_view::npos) break;
        if (const auto reference = reference_at(text, amp)) {
            append_utf8(out, reference->first);
            // Scanning resumes after the reference, so its output is never read again: in
            // "&#38;#38;", "#38;" is copied as it is.
            at = amp + reference->second;
        } else {
            // A failed reference keeps its '&' and resumes one byte on, so in "&&#38;" the second
            // reference still decodes.
            out += '&';
            at = amp + 1;
        }
    }
    return out;
}

}  // namespace text
