// The text of a failed Win32 call: where, which call, the error code and the system's words for it.
#include "last_error.h"

#include <windows.h>

#include "text/win32/system_message.h"

namespace desktop::win32 {

std::string call_failure(const std::string& where, const std::string& call, std::uint32_t code) {
    std::string text = where + ": " + call + " failed: error " + std::to_string(code);
    const std::string words = text::win32::system_message(code);
    if (!words.empty()) text += " (" + words + ")";
    return text;
}

std::string last_call_failure(const std::string& where, const std::string& call) {
    return call_failure(where, call, GetLastError());
}

}  // namespace desktop::win32
