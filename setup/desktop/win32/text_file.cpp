// Text files as Windows programs expect them: the ANSI code page and CR LF.
#include "desktop/text_file.h"

#include <windows.h>

#include <climits>
#include <string>
#include <system_error>

#include "text/utf8_path.h"
#include "wide_text.h"

namespace desktop {

namespace {

// The ANSI code page bytes of `text` with CR LF line ends; `file` names the failure.
std::string ansi_text(std::string_view text, const std::filesystem::path& file) {
    std::string crlf;
    crlf.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) crlf += '\r';
        crlf += text[i];
    }
    // Characters the code page lacks become its default character ('?').
    const std::wstring wide = win32::widen(crlf);
    std::string ansi;
    if (!wide.empty()) {
        if (wide.size() > static_cast<std::size_t>(INT_MAX))
            throw std::system_error(ERROR_ARITHMETIC_OVERFLOW, std::system_category(),
                                    "cannot write " + text::path_utf8(file));
        const int length = static_cast<int>(wide.size());
        const int needed = WideCharToMultiByte(CP_ACP, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
        if (needed <= 0)
            throw std::system_error(
                static_cast<int>(GetLastError()), std::system_category(),
                "cannot convert the text of " + text::path_utf8(file) + " to the ANSI code page");
        ansi.resize(static_cast<std::size_t>(needed));
        WideCharToMultiByte(CP_ACP, 0, wide.data(), length, ansi.data(), needed, nullptr, nullptr);
    }
    return ansi;
}

}  // namespace

std::string system_text_bytes(std::string_view text) {
    return ansi_text(text, {});
}

void replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (!MoveFileExW(from.wstring().c_str(), to.wstring().c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw std::system_error(
            static_cast<int>(GetLastError()), std::system_category(),
            "cannot rename " + text::path_utf8(from) + " to " + text::path_utf8(to) + " (MoveFileExW)");
}

void write_system_text_file(const std::filesystem::path& file, std::string_view text) {
    const std::string ansi = ansi_text(text, file);

    HANDLE handle = CreateFileW(file.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                                "cannot write " + text::path_utf8(file) + " (CreateFileW)");
    DWORD written = 0;
    const bool ok =
        ansi.empty() || (WriteFile(handle, ansi.data(), static_cast<DWORD>(ansi.size()), &written, nullptr) &&
                         written == ansi.size());
    const DWORD error = ok ? 0 : GetLastError();
    const bool closed = CloseHandle(handle);
    if (!ok)
        throw std::system_error(static_cast<int>(error), std::system_category(),
                                "cannot write " + text::path_utf8(file) + " (WriteFile)");
    if (!closed)
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                                "cannot write " + text::path_utf8(file) + " (CloseHandle)");
}

}  // namespace desktop
