// Failure texts of Win32 calls, with the system's own words for the error code.
#include "last_error.h"

#include <windows.h>

#include "wide_text.h"

namespace desktop::win32 {

std::string call_failure(const std::string& where, const std::string& call, std::uint32_t code) {
    std::string text = where + ": " + call + " failed: error " + std::to_string(code);
    wchar_t* message = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    if (length > 0 && message) {
        std::wstring system_text(message, length);
        while (!system_text.empty() && (system_text.back() == L'\n' || system_text.back() == L'\r' ||
                                        system_text.back() == L' ' || system_text.back() == L'.'))
            system_text.pop_back();
        text += " (" + narrow(system_text) + ")";
    }
    if (message) LocalFree(message);
    return text;
}

std::string last_call_failure(const std::string& where, const std::string& call) {
    return call_failure(where, call, GetLastError());
}

}  // namespace desktop::win32
