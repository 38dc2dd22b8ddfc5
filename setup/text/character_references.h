#pragma once
// XML character references ("&#38;", "&#xE4;") in text that a parser has handed over undecoded.
#include <string>
#include <string_view>

namespace text {

/// `text` with every decimal ("&#38;") and hexadecimal ("&#xE4;") character reference replaced by
/// its character in UTF-8, in one pass from the left: what a reference gives is never read again,
/// so "&#38;#38;" becomes "&#38;". A reference that names no character XML allows (0, a surrogate,
/// beyond U+10FFFF), and every other "&", stays as it is.
std::string decode_character_references(std::string_view text);

}  // namespace text
