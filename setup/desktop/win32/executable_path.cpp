// The running executable, from GetModuleFileNameW; the buffer grows until the path fits.
#include <windows.h>

#include <string>
#include <system_error>

#include "desktop/executable_path.h"
#include "last_error.h"

namespace desktop {

std::filesystem::path executable_path() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            DWORD code = GetLastError();
            throw std::system_error(static_cast<int>(code), std::system_category(),
                                    win32::call_failure("executable_path", "GetModuleFileNameW", code));
        }
        if (length < buffer.size()) {
            buffer.resize(length);
            return std::filesystem::canonical(std::filesystem::path(buffer));
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace desktop
