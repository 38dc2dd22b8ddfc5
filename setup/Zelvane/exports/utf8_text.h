#pragma once
// UTF-8 text made fit for the formats the exports write: plain ASCII where a format knows no
// other characters, well-formed UTF-8 where it does.
#include <string>
#include <string_view>

namespace zelvane::exports {

/// `text` in ASCII: Latin-1 letters lose their accents ("ö" becomes "o", "ß" becomes "ss"), every
/// other non-ASCII character and every byte that is not well-formed UTF-8 becomes "?".
std::string ascii_fold(std::string_view text);

/// clean_utf8(text) on one line: every line or paragraph separator (LF, VT, FF, CR, U+0085,
/// U+2028, U+2029) becomes a blank.
std::string one_line(std::string_view text);

/// `text` as well-formed UTF-8 that XML 1.0 can carry: every byte that is not well-formed UTF-8,
/// and every control character but tab, line feed and carriage return, becomes U+FFFD.
std::string clean_utf8(std::string_view text);

}  // namespace zelvane::exports
