// Opening a file with its associated application through the shell, and a folder in Explorer.
#include <windows.h>

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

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

void Win32Shell::show_in_folder(const std::filesystem::path& folder,
                                const std::vector<std::filesystem::path>& files) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    PIDLIST_ABSOLUTE folder_item = ILCreateFromPathW(folder.wstring().c_str());
    if (!folder_item) {
        const std::string failure = last_call_failure(
            "Shell::show_in_folder", "ILCreateFromPathW(\"" + text::path_utf8(folder) + "\")");
        if (SUCCEEDED(com)) CoUninitialize();
        throw AutomationError(failure);
    }
    // Explorer opens the folder with these selected; a file that has gone is left out.
    std::vector<PIDLIST_ABSOLUTE> selected;
    for (const std::filesystem::path& file : files)
        if (PIDLIST_ABSOLUTE item = ILCreateFromPathW(file.wstring().c_str())) selected.push_back(item);
    std::vector<PCUITEMID_CHILD> children;
    for (PIDLIST_ABSOLUTE item : selected) children.push_back(ILFindLastID(item));
    const HRESULT shown = SHOpenFolderAndSelectItems(folder_item, static_cast<UINT>(children.size()),
                                                     children.empty() ? nullptr : children.data(), 0);
    for (PIDLIST_ABSOLUTE item : selected) ILFree(item);
    ILFree(folder_item);
    if (SUCCEEDED(com)) CoUninitialize();
    if (FAILED(shown))
        throw AutomationError(call_failure("Shell::show_in_folder",
                                           "SHOpenFolderAndSelectItems(\"" + text::path_utf8(folder) + "\")",
                                           static_cast<std::uint32_t>(shown)));
}

}  // namespace desktop::win32
