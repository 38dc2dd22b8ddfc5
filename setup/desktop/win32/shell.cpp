// Opening a file with its associated application through the shell, and a folder in Explorer.
#include <windows.h>

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <system_error>

#include "desktop/editor_automation.h"
#include "last_error.h"
#include "shell.h"
#include "text/utf8_path.h"

namespace desktop::win32 {

namespace {

// COM on the calling thread while one shell call runs: shell extensions need it.
class ComScope {
public:
    ComScope() : com_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ~ComScope() {
        if (SUCCEEDED(com_)) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT com_;
};

// The files of `files` that are there.
std::vector<std::filesystem::path> existing(const std::vector<std::filesystem::path>& files) {
    std::vector<std::filesystem::path> present;
    std::error_code error;
    for (const std::filesystem::path& file : files)
        if (std::filesystem::exists(file, error)) present.push_back(file);
    return present;
}

// Explorer opens the folder with these selected; a file that has gone is left out.
HRESULT open_and_select(PIDLIST_ABSOLUTE folder_item, const std::vector<std::filesystem::path>& files) {
    std::vector<PIDLIST_ABSOLUTE> selected;
    for (const std::filesystem::path& file : files)
        if (PIDLIST_ABSOLUTE item = ILCreateFromPathW(file.wstring().c_str())) selected.push_back(item);
    std::vector<PCUITEMID_CHILD> children;
    for (PIDLIST_ABSOLUTE item : selected) children.push_back(ILFindLastID(item));
    const HRESULT shown = SHOpenFolderAndSelectItems(folder_item, static_cast<UINT>(children.size()),
                                                     children.empty() ? nullptr : children.data(), 0);
    for (PIDLIST_ABSOLUTE item : selected) ILFree(item);
    return shown;
}

}  // namespace

void Win32Shell::open(const std::filesystem::path& file) {
    // Shell extensions that an association may use need COM on the calling thread.
    const std::wstring target = file.wstring();
    INT_PTR result = 0;
    {
        const ComScope com;
        result = reinterpret_cast<INT_PTR>(
            ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    }
    // Results up to 32 are error codes, most of them the Win32 error of the same number.
    if (result <= 32)
        throw AutomationError(call_failure(
            "Shell::open", "ShellExecuteW(\"open\", \"" + text::path_utf8(file) + "\")",
            result == SE_ERR_NOASSOC ? ERROR_NO_ASSOCIATION : static_cast<std::uint32_t>(result)));
}

void Win32Shell::show_in_folder(const std::filesystem::path& folder,
                                const std::vector<std::filesystem::path>& files) {
    const ComScope com;
    PIDLIST_ABSOLUTE folder_item = ILCreateFromPathW(folder.wstring().c_str());
    if (!folder_item)
        throw AutomationError(last_call_failure("Shell::show_in_folder",
                                                "ILCreateFromPathW(\"" + text::path_utf8(folder) + "\")"));
    const HRESULT shown = open_and_select(folder_item, files);
    ILFree(folder_item);
    if (SUCCEEDED(shown)) return;
    // A shell without that call (Wine's answers E_NOTIMPL) still has Explorer's command line, whose
    // "/select," opens the folder with one file selected; without a file the folder opens.
    const std::vector<std::filesystem::path> present = existing(files);
    const std::wstring parameters = present.empty() ? L"\"" + folder.wstring() + L"\""
                                                    : L"/select,\"" + present.front().wstring() + L"\"";
    const auto started = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", L"explorer.exe", parameters.c_str(), nullptr, SW_SHOWNORMAL));
    if (started <= 32)
        throw AutomationError(call_failure("Shell::show_in_folder",
                                           "SHOpenFolderAndSelectItems(\"" + text::path_utf8(folder) + "\")",
                                           static_cast<std::uint32_t>(shown)) +
                              "; " +
                              call_failure("Shell::show_in_folder", "ShellExecuteW(\"explorer.exe\")",
                                           static_cast<std::uint32_t>(started)));
}

}  // namespace desktop::win32
