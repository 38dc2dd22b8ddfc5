// The Win32 editor's record file, written through on every line.
#include "record_file.h"

#include <chrono>

#include "record_line.h"

namespace rehearsal {

RecordFile::RecordFile(const std::wstring& path) {
    if (path.empty()) return;
    // Readers may open the file at any time, so it is shared for reading and writing.
    file_ = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
    ok_ = file_ != INVALID_HANDLE_VALUE;
}

RecordFile::~RecordFile() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
}

void RecordFile::write(std::string_view event) {
    if (file_ == INVALID_HANDLE_VALUE) return;
    std::string line = record_line(std::chrono::system_clock::now(), event) + "\n";
    DWORD written = 0;
    WriteFile(file_, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    FlushFileBuffers(file_);
}

}  // namespace rehearsal
