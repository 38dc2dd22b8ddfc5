// FormatMessageW, in UTF-8 and trimmed, so that it reads as part of a longer sentence.
#include "system_message.h"

#include <windows.h>

#include "text/trim.h"

namespace text::win32 {

// With ALLOCATE_BUFFER, FormatMessageW stores the address of a buffer it allocates in `message`,
// hence the cast of &message and the LocalFree.
std::string system_message(std::uint32_t code) {
    wchar_t* message = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::string text;
    if (length > 0 && message) {
        const int wide = static_cast<int>(length);
        // The first call measures the UTF-8 size and the second converts; passing `wide` leaves
        // any terminator out.
        const int needed = WideCharToMultiByte(CP_UTF8, 0, message, wide, nullptr, 0, nullptr, nullptr);
        text.resize(static_cast<std::size_t>(needed > 0 ? needed : 0));
        if (needed > 0) WideCharToMultiByte(CP_UTF8, 0, message, wide, text.data(), needed, nullptr, nullptr);
    }
    if (message) LocalFree(message);
    // Drops trailing blanks, line breaks and full stops; the text stays empty when FormatMessageW
    // returned 0.
    return trimmed_end(std::move(text), " \r\n.");
}

}  // namespace text::win32
