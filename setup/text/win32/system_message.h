#pragma once
// The system's words for a Win32 error code, for the failures of the Windows backends and of the
// catalogue's disk operations. Only the Windows build has it.
#include <cstdint>
#include <string>

namespace text::win32 {

/// FormatMessageW's text for the GetLastError() value `code` in UTF-8, without the line break and
/// the full stop it ends with ("Access is denied"); empty when Windows has no text for it.
std::string system_message(std::uint32_t code);

}  // namespace text::win32
