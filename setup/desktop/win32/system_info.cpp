// The user's UI language, locale and administrator flag.
#include <windows.h>

#include <shlobj.h>

#include "system_info.h"
#include "wide_text.h"

namespace desktop::win32 {

std::optional<std::uint16_t> Win32SystemInfo::ui_language_id() const {
    const LANGID language = GetUserDefaultUILanguage();
    if (language == 0) return std::nullopt;
    return static_cast<std::uint16_t>(language);
}

std::optional<std::string> Win32SystemInfo::process_locale() const {
    wchar_t name[LOCALE_NAME_MAX_LENGTH];
    const int length = GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH);
    if (length <= 1) return std::nullopt;  // the length counts the terminating zero
    // "de-DE" becomes "de_DE", the form the rest of the program uses.
    std::string locale = narrow({name, static_cast<std::size_t>(length - 1)});
    for (char& c : locale)
        if (c == '-') c = '_';
    return locale;
}

std::optional<std::filesystem::path> Win32SystemInfo::documents_folder() const {
    PWSTR path = nullptr;
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_DEFAULT, nullptr, &path);
    std::optional<std::filesystem::path> folder;
    if (SUCCEEDED(result) && path && *path) folder = std::filesystem::path(path);
    CoTaskMemFree(path);
    return folder;
}

bool Win32SystemInfo::is_admin() const {
    return IsUserAnAdmin() != FALSE;
}

}  // namespace desktop::win32
