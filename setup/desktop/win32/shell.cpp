// Opening a file with its associated application through the shell.
#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

#include "desktop/editor_automation.h"
#include "last_error.h"
#include "shell.h"
#include "text/utf8_path.h"

namespace desktop::win32 {

void Win32Shell::open(const std::filesystem::path& file) {
    // Shell extensions that an association may use need COM on the calling thread.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const std::wstring target = file.wstring();
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (SUCCEEDED(com)) CoUninitialize();
    // Results up to 32 are error codes, most of them the Win32 error of the same number.
    if (result <= 32)
        throw AutomationError(call_failure(
            "Shell::open", "ShellExecuteW(\"open\", \"" + text::path_utf8(file) + "\")",
            result == SE_ERR_NOASSOC ? ERROR_NO_ASSOCIATION : static_cast<std::uint32_t>(result)));
}

}  // namespace desktop::win32
