// UTF-8 to UTF-16 and back with MultiByteToWideChar and WideCharToMultiByte.
#include "wide_text.h"
#include "text/error.h"

#include <windows.h>

#include <climits>
#include <stdexcept>

namespace desktop::win32 {
namespace {

// Win32 string calls take an int count of units, so a size above INT_MAX is refused with a Failure
// rather than cut short by the cast.
int checked_length(std::size_t size) {
    if (size > static_cast<std::size_t>(INT_MAX)) throw zelvane::Failure("text too long for a Win32 call");
    return static_cast<int>(size);
}

}  // namespace

std::wstring widen(std::string_view text) {
    if (text.empty()) return {};
    const int length = checked_length(text.size());
    // Two passes: with a null buffer and zero size the call returns how many UTF-16 units are
    // needed, and the second call fills a string of exactly that size.
    const int needed = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), needed);
    return wide;
}

std::string narrow(std::wstring_view text) {
    if (text.empty()) return {};
    const int length = checked_length(text.size());
    // The same two passes as widen, counting UTF-8 bytes; the explicit length means no terminator
    // is counted or written.
    const int needed = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, utf8.data(), needed, nullptr, nullptr);
    return utf8;
}

}  // namespace desktop::win32
