// The Win32 file reader: CreateFileW does not wait on a pipe, and GetFileType and the file's
// attributes tell a disk file from a folder, a pipe or a device before anything is read.
#include "desktop/input_file.h"

#include <windows.h>

#include "last_error.h"
#include "text/utf8_path.h"
#include "unique_handle.h"

namespace desktop {

InputFile::InputFile(const std::filesystem::path& file, std::uint64_t max_bytes)
    : handle_(0), max_bytes_(max_bytes), name_(text::path_utf8(file)) {
    // Backup semantics let a folder be opened too, so that it is refused as not a regular file
    // rather than as unreadable; this program never enables the backup privilege, so no access
    // check is skipped.
    win32::UniqueHandle handle(CreateFileW(file.wstring().c_str(), GENERIC_READ,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle)
        throw InputFileError(InputFileError::Reason::cannot_open,
                             win32::last_call_failure("InputFile " + name_, "CreateFileW"));
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(handle.get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle.get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        throw InputFileError(InputFileError::Reason::not_regular, name_ + " is not a regular file");
    size_ = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (size_ > max_bytes_)
        throw InputFileError(InputFileError::Reason::too_large,
                             name_ + " has " + std::to_string(size_) + " bytes");
    handle_ = reinterpret_cast<std::intptr_t>(handle.release());
}

InputFile::~InputFile() {
    win32::UniqueHandle(reinterpret_cast<HANDLE>(handle_)).close();
}

std::size_t InputFile::read(char* buffer, std::size_t size) {
    DWORD got = 0;
    const DWORD wanted = size > 0x10000000 ? 0x10000000 : static_cast<DWORD>(size);
    if (!ReadFile(reinterpret_cast<HANDLE>(handle_), buffer, wanted, &got, nullptr))
        throw InputFileError(InputFileError::Reason::read_failed,
                             win32::last_call_failure("InputFile " + name_, "ReadFile"));
    read_ += got;
    if (read_ > max_bytes_)
        throw InputFileError(InputFileError::Reason::too_large, name_ + " grew past the limit");
    return got;
}

}  // namespace desktop
