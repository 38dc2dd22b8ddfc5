// The text of a failed Win32 call: where, which call, the error code and the system's words for it.
#include "last_error.h"

#include <windows.h>

#include "text/trim.h"
#include "wide_text.h"

namespace desktop::win32 {

std::string call_failure(const std::string& where, const std::string& call, std::uint32_t code) {
    std::string text = where + ": " + call + " failed: error " + std::to_string(code);
    wchar_t* message = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    if (length > 0 && message) {
        text += " (" + text::trimmed_end(narrow(std::wstring(message, length)), "\r\n .") + ")";
    }
    if (message) LocalFree(message);
    return text;
}

std::string last_call_failure(const std::string& where, const std::string& call) {
    return call_failure(where, call, GetLastError());
}

}  // namespace desktop::win32
