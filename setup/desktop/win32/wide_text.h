#pragma once
// UTF-8 inside the program, UTF-16 at the Win32 boundary.
#include <string>
#include <string_view>

namespace desktop::win32 {

// Both throw zelvane::Failure for a text of more than INT_MAX units, which no Win32 call takes:
// it is no failure of the desktop, so it is not an AutomationError.

/// The UTF-16 text of UTF-8 `text`; invalid sequences become U+FFFD.
std::wstring widen(std::string_view text);

/// The UTF-8 text of UTF-16 `text`; unpaired surrogates become U+FFFD.
std::string narrow(std::wstring_view text);

}  // namespace desktop::win32
